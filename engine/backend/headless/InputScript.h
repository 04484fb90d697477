// Scripted input for the headless backend: a small text format of timed events, so that a whole
// session can be replayed exactly. One command per line; '#' starts a comment.
//
//   wait 30            advance the cursor 30 frames (or "wait 1.5s": seconds at the fixed step)
//   at 120             move the cursor to frame 120 (frames count from 1)
//   press 270 480      primary pointer down at (x, y) pixels, y upwards from the bottom-left corner
//   move 300 480       pointer moves
//   release            pointer up where it is ("release 300 480" moves first)
//   tap 270 480        press now, release one frame later (the cursor moves one frame)
//   touch-begin 1 270 480 / touch-move 1 280 480 / touch-end 1    a finger by id
//   key-down space / key-up escape         keys: space, escape (back)
//   press-object Canvas/Home/Play          press at the screen point of an object
//   release-object Canvas/Home/Play
//   click Canvas/Home/Play                 press-object now, release-object one frame later
//   pause / resume / quit                  app focus lost / regained / window closed
//   <app command> [arguments]              a command the application registered with Parse, handed
//                                          to the backend's command handler with its arguments
// Commands without a wait between them happen in the same frame, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace mb {

struct ScriptEvent {
  enum class Kind {
    Press, Move, Release, TouchBegin, TouchMove, TouchEnd, KeyDown, KeyUp,
    PressObject, ReleaseObject, Pause, Resume, Quit, AppCommand
  };
  Kind kind = Kind::Press;
  uint64_t frame = 1;
  Vec2 position{};
  bool hasPosition = false;
  int finger = 0;
  Key key = Key::Space;
  std::string path;               // of PressObject / ReleaseObject; the command's name for AppCommand
  std::vector<std::string> args;  // of AppCommand
  int line = 0;
};

struct InputScript {
  std::vector<ScriptEvent> events;  // in frame order
  uint64_t endFrame = 1;            // the cursor after the last command

  // False and `error` ("line 3: ...") on a bad line; `step` turns "wait 1.5s" into frames.
  // `appCommands` are the names of the application's own commands (any arguments).
  static bool Parse(const std::string& text, float step, InputScript& out, std::string& error,
                    const std::vector<std::string>& appCommands = {});
};

}  // namespace mb
