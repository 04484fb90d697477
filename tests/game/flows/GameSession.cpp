// The flow-test game session.
#include "tests/game/flows/GameSession.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"
#include "game/core/PlayManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"

namespace mbtest {

namespace fs = std::filesystem;

// Gives a flow test its own data directory and a whole game that it drives one frame at a time.
// The session builds the engine, fills in the data directory and screen size, applies the game
// setup and asks for the Boot scene, while the frames come later from the test. Step is the base
// of Tap, Click, StepUntil and BootToMenu: it opens an input frame, lets the caller feed events,
// then advances the world by kStep.
TempDir::TempDir() {
  static int n = 0;
  // The process id keeps parallel test processes apart and the counter keeps directories within
  // one process apart; a leftover of the same name is cleared below.
  fs::path p = fs::temp_directory_path() / ("mb-game-flow-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  fs::remove_all(p);
  fs::create_directories(p);
  _path = p.string();
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored; an exception leaving a destructor would end
  // the test process.
  std::error_code ec;
  fs::remove_all(_path, ec);
}

GameSession::GameSession(const std::string& dataDir, mallowby::GameOptions options, bool blockingLoads) {
  mb::EngineOptions eo;
  eo.assetDirectory = MB_BUILD_DIR "/assets";
  _engine = std::make_unique<mb::Engine>(std::move(eo));
  mb::World& world = World();
  world.App().dataDirectory = dataDir;
  world.App().screenSize = {1080, 1920};
  mallowby::GameSetup::Apply(world, options);
  world.Scenes().SetBlockingLoads(blockingLoads);
  world.Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single);
}

GameSession::~GameSession() {
  // The engine goes first, so the game's objects are gone before the static stores they use are
  // reset.
  _engine.reset();
  // Only what the session saved itself reaches the file, as when a process is killed.
  mallowby::SaveData::Reset(false);
  mallowby::RemoteSettings::Reset();
}

void GameSession::Step(const std::function<void(mb::Input&)>& feed) {
  mb::World& world = World();
  world.GetInput().BeginFrame();
  if (feed) feed(world.GetInput());
  world.Step(kStep);
}

void GameSession::StepFrames(int frames) {
  for (int i = 0; i < frames; ++i) Step();
}

// Adding 0.5 rounds to the nearest frame, so float error cannot drop one: 1.5 s gives 90 frames.
void GameSession::StepSeconds(float seconds) { StepFrames(static_cast<int>(seconds / kStep + 0.5f)); }

bool GameSession::StepUntil(const std::function<bool()>& done, int maxFrames, int sleepMs) {
  // A condition that already holds runs no frame at all. The call after the loop judges the last
  // frame, so the predicate has to bear being asked again.
  for (int i = 0; i < maxFrames && !done(); ++i) {
    if (sleepMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    Step();
  }
  return done();
}

bool GameSession::BootToMenu() {
  bool ok = StepUntil([this] { return State() == mallowby::GameState::Menu; }, 600, 1);
  StepFrames(2);  // the home screen is laid out, so the pointer test sees its buttons
  return ok;
}

void GameSession::Tap(mb::Vec2 p, int fingerId) {
  Step([&](mb::Input& in) { in.TouchBegin(fingerId, p); });
  Step([&](mb::Input& in) { in.TouchEnd(fingerId, p); });
}

void GameSession::Click(mb::Vec2 p) {
  Step([&](mb::Input& in) { in.MouseDown(p); });
  Step([&](mb::Input& in) { in.MouseUp(p); });
}

mb::Vec2 GameSession::ScreenPointOf(const std::string& path) {
  // This value comes back unchanged when no object has the path, a point outside the screen.
  mb::Vec2 p{-1, -1};
  if (mb::GameObject* g = World().FindByPath(path)) _engine->Ui().ScreenPointOf(*g, p);
  return p;
}

std::string GameSession::SaveFile() const {
  return mallowby::SaveData::Savedatabase().FullPath();
}

mallowby::GameState GameSession::State() const {
  auto* pm = mallowby::PlayManager::Instance();
  // Before the manager exists and has published a state this reports Loading, so StepUntil can
  // poll it from the first frame.
  return pm && pm->HasPublished() ? pm->CurrentGameState() : mallowby::GameState::Loading;
}

}  // namespace mbtest
