// A whole game session for flow tests: the engine with the built assets, a data directory of the
// test's own, the game set up and "Boot" loaded; frames are stepped with the input a player gives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "game/core/GameSetup.h"
#include "game/core/GameState.h"

namespace mb {
class World;
}

namespace mbtest {

// A fresh directory under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& Str() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

class GameSession {
 public:
  static constexpr float kStep = 1.0f / 60.0f;

  explicit GameSession(const std::string& dataDir, mallowby::GameOptions options = {}, bool blockingLoads = true);
  ~GameSession();

  mb::World& World() { return _engine->GetWorld(); }
  mb::MemorySink& Log() { return _log; }

  // One frame; `feed` gives the frame's input events.
  void Step(const std::function<void(mb::Input&)>& feed = {});
  void StepFrames(int frames);
  void StepSeconds(float seconds);
  // Steps until `done` holds (checked after each frame) or `maxFrames` ran; returns done().
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600, int sleepMs = 0);
  // Boots into the home screen; false when it does not get there.
  bool BootToMenu();

  // A finger pressed in one frame and lifted in the next.
  void Tap(mb::Vec2 screen, int fingerId = 0);
  // The mouse button pressed in one frame and released in the next.
  void Click(mb::Vec2 screen);
  // The screen point of an element by path, after the screens were laid out.
  mb::Vec2 ScreenPointOf(const std::string& path);
  std::string SaveFile() const;
  mallowby::GameState State() const;

 private:
  mb::MemorySink _log;
  mb::ScopedLogSink _sink{_log};
  std::unique_ptr<mb::Engine> _engine;
};

}  // namespace mbtest
