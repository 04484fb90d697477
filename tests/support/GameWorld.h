// The one game world of the game's tests: the engine over the built assets (their layers and
// collision table from settings/layers.json, their scenes, prefabs and build settings), a game
// session over a data directory of the test's own, and frames stepped in the engine's frame order
// with the input a player gives.
//
// A new world loads no scene: a test builds its objects in code and steps. Boot() loads "Boot" as a
// start of the game does, and BootToMenu() plays the boot through to the home screen.
//
// The engine's world ends first and the session after it, which saves what changed since the last
// save, as the game's end does. A test that stands for a killed process calls
// Session().Stores().DiscardUnsavedChanges() before the end.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "game/base/GameState.h"
#include "game/core/GameSession.h"
#include "tests/support/TempDir.h"

namespace mb {
class World;
}

namespace mbtest {

class GameWorld {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  using Feed = std::function<void(mb::Input&)>;

  // `dataDirectory` empty: a temporary directory of the world's own, removed with it.
  explicit GameWorld(const std::string& dataDirectory = {}, const mallowby::GameOptions& options = {});
  ~GameWorld();
  GameWorld(const GameWorld&) = delete;
  GameWorld& operator=(const GameWorld&) = delete;

  mb::Engine& Engine() { return *_engine; }
  mb::World& World() { return _engine->GetWorld(); }
  mallowby::GameSession& Session() { return *_session; }
  mb::MemorySink& Log() { return _log; }
  const std::string& DataDirectory() const { return _dataDirectory; }
  // The index of a layer of settings/layers.json (-1 when it has none of that name).
  int Layer(std::string_view name);

  // ---- frames, as a backend runs them: the input's per-frame edges cleared, the frame's input fed
  // (what Queue gave, then `feed`), then World::Step.
  void Step(const Feed& feed = {});
  // One frame of `seconds` instead of kStep.
  void StepDelta(float seconds, const Feed& feed = {});
  void StepFrames(int frames);
  // The nearest whole number of frames.
  void StepSeconds(float seconds);
  // Steps until `done` holds after a frame (at least one frame); false when `maxFrames` ran first.
  // `sleepMs` of real time pass before each frame, for work on other threads (a fetch).
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600, int sleepMs = 0);
  // Input for the next frame, after its edges are cleared.
  void Queue(Feed feed);
  // A finger pressed in one frame and lifted in the next.
  void Tap(mb::Vec2 screen, int fingerId = 0);
  // The mouse button pressed in one frame and released in the next.
  void Click(mb::Vec2 screen);

  // ---- the booted game
  // Loads "Boot" (processed by the next frame). Blocking loads finish in the frame that asks for them.
  void Boot(bool blockingLoads = true);
  // Boots (unless Boot() was called) and steps into the home screen, laid out so that the pointer
  // test sees its buttons; false when it does not get there.
  bool BootToMenu();
  // The screen point of a UI element by path, after the screens were laid out; (-1, -1) when absent.
  mb::Vec2 ScreenPointOf(const std::string& path);
  // The session's save file.
  std::string SaveFile();
  // Watches the built-in test network's full-screen advertisement to its end, as a player who waits
  // for the reward: steps until one shows, then until it has closed itself and its closed work has
  // run on the main thread. False when none showed or it did not end within `maxSeconds`.
  bool WatchAd(float maxSeconds = 10);
  // The published play state; Loading before the play manager published one.
  mallowby::GameState State() const;

 private:
  std::unique_ptr<TempDir> _ownDirectory;
  std::string _dataDirectory;
  mb::MemorySink _log;
  mb::ScopedLogSink _sink{_log};
  // Declared before the engine so that it ends after the engine's world.
  std::unique_ptr<mallowby::GameSession> _session;
  std::unique_ptr<mb::Engine> _engine;
  std::vector<Feed> _queued;
  bool _booted = false;
};

}  // namespace mbtest
