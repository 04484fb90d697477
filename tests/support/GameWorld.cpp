// The tests' game world.
#include "tests/support/GameWorld.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"
#include "game/core/PlayManager.h"
#include "game/platform/TestAdNetwork.h"

namespace mbtest {

GameWorld::GameWorld(const std::string& dataDirectory, const mallowby::GameOptions& options) {
  if (dataDirectory.empty()) _ownDirectory = std::make_unique<TempDir>();
  _dataDirectory = dataDirectory.empty() ? _ownDirectory->Str() : dataDirectory;
  mb::EngineOptions eo;
  eo.assetDirectory = MB_BUILD_DIR "/assets";
  _engine = std::make_unique<mb::Engine>(std::move(eo));
  mb::World& world = World();
  // Set before the session is built, so its constructor already finds this directory and screen
  // size on the world it is given.
  world.App().dataDirectory = _dataDirectory;
  world.App().screenSize = {1080, 1920};
  _session = std::make_unique<mallowby::GameSession>(world, options);
}

GameWorld::~GameWorld() {
  // Both end here in the body, while the temporary directory and the log sink still exist, so the
  // session's last save has a place to go.
  _engine.reset();
  _session.reset();
}

int GameWorld::Layer(std::string_view name) { return World().Layers().IndexOf(name); }

void GameWorld::Step(const Feed& feed) { StepDelta(kStep, feed); }

void GameWorld::StepDelta(float seconds, const Feed& feed) {
  mb::World& world = World();
  mb::Input& input = world.GetInput();
  input.BeginFrame();
  // Queued feeds run in the order they were queued and are then dropped, so each acts on one frame
  // only.
  for (const Feed& queued : _queued) queued(input);
  _queued.clear();
  if (feed) feed(input);
  world.Step(seconds);
}

void GameWorld::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

// Rounding rather than truncating keeps float error from losing a frame: 0.25 s gives 15 frames,
// while less than half a frame gives none.
void GameWorld::StepSeconds(float seconds) { StepFrames(static_cast<int>(std::lround(seconds / kStep))); }

bool GameWorld::StepUntil(const std::function<bool()>& done, int maxFrames, int sleepMs) {
  for (int i = 0; i < maxFrames; ++i) {
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    Step();
    if (done()) return true;
  }
  return false;
}

void GameWorld::Queue(Feed feed) { _queued.push_back(std::move(feed)); }

void GameWorld::Tap(mb::Vec2 p, int fingerId) {
  // Press and release need a frame each, so a tap also moves the game on by two frames.
  Step([&](mb::Input& in) { in.TouchBegin(fingerId, p); });
  Step([&](mb::Input& in) { in.TouchEnd(fingerId, p); });
}

void GameWorld::Click(mb::Vec2 p) {
  Step([&](mb::Input& in) { in.MouseDown(p); });
  Step([&](mb::Input& in) { in.MouseUp(p); });
}

void GameWorld::Boot(bool blockingLoads) {
  _booted = true;
  World().Scenes().SetBlockingLoads(blockingLoads);
  World().Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single);
}

bool GameWorld::BootToMenu() {
  // A test that wants non-blocking loads calls Boot(false) first, and its choice is kept here. The
  // wait below then allows 600 frames, ten seconds of game time.
  if (!_booted) Boot();
  // Real time passes between frames for a fetch on its thread, which a blocking boot waits for anyway.
  const bool ok = State() == mallowby::GameState::Menu ||
                  StepUntil([this] { return State() == mallowby::GameState::Menu; }, 600, 1);
  // The home screen shows a quarter second after the state becomes Menu.
  StepSeconds(0.25f);
  StepFrames(2);
  return ok;
}

mb::Vec2 GameWorld::ScreenPointOf(const std::string& path) {
  mb::Vec2 p{-1, -1};
  if (mb::GameObject* g = World().FindByPath(path)) _engine->Ui().ScreenPointOf(*g, p);
  return p;
}

std::string GameWorld::SaveFile() { return _session->Stores().Save().FullPath(); }

bool GameWorld::WatchAd(float maxSeconds) {
  mb::GameObject* object = World().FindByPath("AdNetwork");
  auto* network = object ? object->GetComponent<mallowby::TestAdNetwork>() : nullptr;
  if (!network) return false;
  const int frames = static_cast<int>(std::lround(maxSeconds / kStep));
  // The advertisement has 30 frames, half a second, to appear; maxSeconds bounds only the wait for
  // its closing, 600 frames at the default of 10.
  if (!StepUntil([network] { return network->Showing(); }, 30)) return false;
  if (!StepUntil([network] { return !network->Showing(); }, frames)) return false;
  StepFrames(3);  // the closed event reaches the main thread's queue, which drains a frame later
  return true;
}

// Can be asked at any time, even before a play manager exists, which lets BootToMenu poll it from
// the first frame. Loading therefore does not prove that a manager is there.
mallowby::GameState GameWorld::State() const {
  auto* pm = mallowby::PlayManager::Instance();
  return pm && pm->HasPublished() ? pm->CurrentGameState() : mallowby::GameState::Loading;
}

}  // namespace mbtest
