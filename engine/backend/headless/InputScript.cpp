/*
 * Turns script text into a list of timed events. Parse splits the text into lines and words and
 * keeps a frame cursor. Cursor commands move it through MoveCursor, while other commands go
 * through AddEvents, which stamps an event with the cursor and lets ReadCommand pick the reader
 * that fills it. Helpers report trouble as a message, empty when all went well, and the first
 * message stops the parse. The cursor never moves back, which keeps the events in frame order for
 * playback.
 */
#include "engine/backend/headless/InputScript.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace mb {

namespace {

using Words = std::vector<std::string>;

bool ParseFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    // The whole word must be used, so "12px" fails. stof accepts "inf" and "nan", hence the finite
    // check; its exceptions for non-numbers and out-of-range values become false below.
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
bool ParseUInt(const std::string& s, uint64_t& out) {
  // Digits only, because stoull would accept "-1" and wrap it. Twelve digits at most keeps the
  // value far below the 64-bit limit, so stoull cannot throw.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 12) return false;
  out = std::stoull(s);
  return true;
}
bool ParseKey(const std::string& s, Key& out) {
  if (s == "space") {
    out = Key::Space;
    return true;
  }
  if (s == "escape" || s == "back") {
    out = Key::Escape;
    return true;
  }
  return false;
}

// The words of one line, its comment left out.
Words SplitWords(std::string line) {
  if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
  std::istringstream in(line);
  Words w;
  for (std::string s; in >> s;) w.push_back(s);
  return w;
}

// "x y" as the line's last two words, starting at `at`.
bool ReadPoint(const Words& w, size_t at, ScriptEvent& e) {
  if (w.size() != at + 2) return false;
  if (!ParseFloat(w[at], e.position.x) || !ParseFloat(w[at + 1], e.position.y)) return false;
  e.hasPosition = true;
  return true;
}

bool IsCursorCommand(const std::string& cmd) { return cmd == "wait" || cmd == "at"; }

// "wait N", "wait Ns", "at N" move the cursor and make no event; the message is empty when the
// line parsed.
std::string MoveCursor(const Words& w, float step, uint64_t& cursor) {
  if (w[0] == "at") {
    uint64_t f;
    // The current frame itself is allowed; an earlier one would break the order of the events.
    if (w.size() != 2 || !ParseUInt(w[1], f) || f < cursor) return "at needs a frame not before the cursor";
    cursor = f;
    return {};
  }
  if (w.size() != 2) return "wait needs frames or seconds";
  uint64_t frames = 0;
  // A lone "s" is no duration and falls through to the frame count, which rejects it.
  if (w[1].size() > 1 && w[1].back() == 's') {
    float secs;
    if (!ParseFloat(w[1].substr(0, w[1].size() - 1), secs) || secs < 0) return "bad seconds";
    // Rounded to the nearest frame: "1.5s" at a step of 1/60 gives 90 frames, even if the float
    // division lands slightly under.
    frames = static_cast<uint64_t>(std::llround(secs / step));
  } else if (!ParseUInt(w[1], frames)) {
    return "bad frame count";
  }
  cursor += frames;
  return {};
}

// Each reader below fills `e` (already placed at the cursor) from the words of one command and
// returns what is wrong with them, or nothing.

std::string ReadPointer(const Words& w, ScriptEvent& e) {
  const std::string& cmd = w[0];
  if (cmd == "release") {
    e.kind = ScriptEvent::Kind::Release;
    // A bare release leaves hasPosition false, which tells the backend to use the last pointer
    // position.
    if (w.size() != 1 && !ReadPoint(w, 1, e)) return "release takes no arguments or x y";
    return {};
  }
  // "tap" becomes a Press here too; AddEvents appends its release.
  e.kind = cmd == "move" ? ScriptEvent::Kind::Move : ScriptEvent::Kind::Press;
  if (!ReadPoint(w, 1, e)) return cmd + " needs x y";
  return {};
}

std::string ReadTouch(const Words& w, ScriptEvent& e) {
  const std::string& cmd = w[0];
  uint64_t id = 0;
  if (cmd == "touch-end") {
    e.kind = ScriptEvent::Kind::TouchEnd;
    // Two words mean the id alone, four mean id and point; three would be half a point.
    if ((w.size() != 2 && w.size() != 4) || !ParseUInt(w[1], id)) return "touch-end needs id [x y]";
    if (w.size() == 4 && !ReadPoint(w, 2, e)) return "touch-end needs id [x y]";
  } else {
    e.kind = cmd == "touch-begin" ? ScriptEvent::Kind::TouchBegin : ScriptEvent::Kind::TouchMove;
    if (w.size() != 4 || !ParseUInt(w[1], id) || !ReadPoint(w, 2, e)) return cmd + " needs id x y";
  }
  e.finger = static_cast<int>(id);
  return {};
}

std::string ReadKey(const Words& w, ScriptEvent& e) {
  e.kind = w[0] == "key-down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
  if (w.size() != 2 || !ParseKey(w[1], e.key)) return w[0] + " needs space or escape";
  return {};
}

std::string ReadObject(const Words& w, ScriptEvent& e) {
  if (w.size() != 2) return w[0] + " needs an object path (no spaces)";
  e.path = w[1];
  e.kind = w[0] == "release-object" ? ScriptEvent::Kind::ReleaseObject : ScriptEvent::Kind::PressObject;
  return {};
}

std::string ReadAppEvent(const Words& w, ScriptEvent& e) {
  const std::string& cmd = w[0];
  if (w.size() != 1) return cmd + " takes no arguments";
  e.kind = cmd == "pause" ? ScriptEvent::Kind::Pause : cmd == "resume" ? ScriptEvent::Kind::Resume : ScriptEvent::Kind::Quit;
  return {};
}

std::string ReadCommand(const Words& w, ScriptEvent& e, const std::vector<std::string>& appCommands) {
  const std::string& cmd = w[0];
  // The application's commands are looked up before the built-in ones, and their arguments are
  // passed on unchecked.
  if (std::find(appCommands.begin(), appCommands.end(), cmd) != appCommands.end()) {
    e.kind = ScriptEvent::Kind::AppCommand;
    e.path = cmd;
    e.args.assign(w.begin() + 1, w.end());
    return {};
  }
  if (cmd == "press" || cmd == "tap" || cmd == "move" || cmd == "release") return ReadPointer(w, e);
  if (cmd == "touch-begin" || cmd == "touch-move" || cmd == "touch-end") return ReadTouch(w, e);
  if (cmd == "key-down" || cmd == "key-up") return ReadKey(w, e);
  if (cmd == "press-object" || cmd == "release-object" || cmd == "click") return ReadObject(w, e);
  if (cmd == "pause" || cmd == "resume" || cmd == "quit") return ReadAppEvent(w, e);
  return "unknown command \"" + cmd + "\"";
}

// The events of a command at the cursor. "tap" and "click" add their release one frame later and move
// the cursor on to it.
std::string AddEvents(const Words& w, int line, uint64_t& cursor, std::vector<ScriptEvent>& out,
                      const std::vector<std::string>& appCommands) {
  ScriptEvent e;
  e.frame = cursor;
  e.line = line;
  if (std::string problem = ReadCommand(w, e, appCommands); !problem.empty()) return problem;
  out.push_back(e);
  // The copied event keeps its position or path, so the release lands on the same target. A tap at
  // frame 10 gives a press in 10 and a release in 11, and the next command without a wait also
  // falls in 11.
  if (w[0] == "tap" || w[0] == "click") {
    ++cursor;
    e.kind = w[0] == "tap" ? ScriptEvent::Kind::Release : ScriptEvent::Kind::ReleaseObject;
    e.frame = cursor;
    out.push_back(e);
  }
  return {};
}

}  // namespace

bool InputScript::Parse(const std::string& text, float step, InputScript& out, std::string& error,
                        const std::vector<std::string>& appCommands) {
  out = {};
  uint64_t cursor = 1;
  std::istringstream lines(text);
  std::string raw;
  // Blank and comment lines are counted too, so the number in a message matches the text.
  for (int lineNo = 1; std::getline(lines, raw); ++lineNo) {
    const Words words = SplitWords(raw);
    if (words.empty()) continue;
    std::string problem =
        IsCursorCommand(words[0]) ? MoveCursor(words, step, cursor) : AddEvents(words, lineNo, cursor, out.events, appCommands);
    if (!problem.empty()) {
      error = "line " + std::to_string(lineNo) + ": " + problem;
      // On failure `out` keeps the events of the lines before the bad one, and endFrame stays 1.
      return false;
    }
  }
  out.endFrame = cursor;
  return true;
}

}  // namespace mb
