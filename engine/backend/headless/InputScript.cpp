#include "engine/backend/headless/InputScript.h"

#include <cmath>
#include <sstream>

namespace mb {

namespace {
bool ParseFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}
bool ParseUInt(const std::string& s, uint64_t& out) {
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
}  // namespace

bool InputScript::Parse(const std::string& text, float step, InputScript& out, std::string& error) {
  out = {};
  uint64_t cursor = 1;
  std::istringstream lines(text);
  std::string raw;
  int lineNo = 0;
  auto fail = [&](const std::string& msg) {
    error = "line " + std::to_string(lineNo) + ": " + msg;
    return false;
  };
  while (std::getline(lines, raw)) {
    ++lineNo;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
    std::istringstream words(raw);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    ScriptEvent e;
    e.frame = cursor;
    e.line = lineNo;
    auto point = [&](size_t at) {
      if (w.size() != at + 2) return false;
      if (!ParseFloat(w[at], e.position.x) || !ParseFloat(w[at + 1], e.position.y)) return false;
      e.hasPosition = true;
      return true;
    };
    if (cmd == "wait") {
      if (w.size() != 2) return fail("wait needs frames or seconds");
      uint64_t frames = 0;
      if (w[1].size() > 1 && w[1].back() == 's') {
        float secs;
        if (!ParseFloat(w[1].substr(0, w[1].size() - 1), secs) || secs < 0) return fail("bad seconds");
        frames = static_cast<uint64_t>(std::llround(secs / step));
      } else if (!ParseUInt(w[1], frames)) {
        return fail("bad frame count");
      }
      cursor += frames;
      continue;
    }
    if (cmd == "at") {
      uint64_t f;
      if (w.size() != 2 || !ParseUInt(w[1], f) || f < cursor) return fail("at needs a frame not before the cursor");
      cursor = f;
      continue;
    }
    if (cmd == "press" || cmd == "tap") {
      e.kind = ScriptEvent::Kind::Press;
      if (!point(1)) return fail(cmd + " needs x y");
      out.events.push_back(e);
      if (cmd == "tap") {
        ++cursor;
        e.kind = ScriptEvent::Kind::Release;
        e.frame = cursor;
        out.events.push_back(e);
      }
    } else if (cmd == "move") {
      e.kind = ScriptEvent::Kind::Move;
      if (!point(1)) return fail("move needs x y");
      out.events.push_back(e);
    } else if (cmd == "release") {
      e.kind = ScriptEvent::Kind::Release;
      if (w.size() != 1 && !point(1)) return fail("release takes no arguments or x y");
      out.events.push_back(e);
    } else if (cmd == "touch-begin" || cmd == "touch-move") {
      e.kind = cmd == "touch-begin" ? ScriptEvent::Kind::TouchBegin : ScriptEvent::Kind::TouchMove;
      uint64_t id;
      if (w.size() != 4 || !ParseUInt(w[1], id) || !point(2)) return fail(cmd + " needs id x y");
      e.finger = static_cast<int>(id);
      out.events.push_back(e);
    } else if (cmd == "touch-end") {
      e.kind = ScriptEvent::Kind::TouchEnd;
      uint64_t id;
      if ((w.size() != 2 && w.size() != 4) || !ParseUInt(w[1], id)) return fail("touch-end needs id [x y]");
      if (w.size() == 4 && !point(2)) return fail("touch-end needs id [x y]");
      e.finger = static_cast<int>(id);
      out.events.push_back(e);
    } else if (cmd == "key-down" || cmd == "key-up") {
      e.kind = cmd == "key-down" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
      if (w.size() != 2 || !ParseKey(w[1], e.key)) return fail(cmd + " needs space or escape");
      out.events.push_back(e);
    } else if (cmd == "press-object" || cmd == "release-object" || cmd == "click") {
      if (w.size() != 2) return fail(cmd + " needs an object path (no spaces)");
      e.path = w[1];
      e.kind = cmd == "release-object" ? ScriptEvent::Kind::ReleaseObject : ScriptEvent::Kind::PressObject;
      out.events.push_back(e);
      if (cmd == "click") {
        ++cursor;
        e.kind = ScriptEvent::Kind::ReleaseObject;
        e.frame = cursor;
        out.events.push_back(e);
      }
    } else if (cmd == "pause" || cmd == "resume" || cmd == "quit") {
      if (w.size() != 1) return fail(cmd + " takes no arguments");
      e.kind = cmd == "pause" ? ScriptEvent::Kind::Pause : cmd == "resume" ? ScriptEvent::Kind::Resume : ScriptEvent::Kind::Quit;
      out.events.push_back(e);
    } else {
      return fail("unknown command \"" + cmd + "\"");
    }
  }
  out.endFrame = cursor;
  return true;
}

}  // namespace mb
