// A played run allocates nothing after its first second: the heaviest level booted as the headless
// runner boots it, played by the level bot from the starting tap over the goal area to the end of the
// run (its save included) and a second of the result screen. Every heap allocation of this binary is
// counted (bench/AllocCounter.cpp replaces its allocator); the bot's decisions are left out, as a
// player's finger is. bench_gameplay's HeaviestLevel case measures the same run and, with
// MB_BENCH_LIST_ALLOCATIONS=1, lists the frames that allocate.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/common/AppSetup.h"
#include "bench/AllocCounter.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/base/GameState.h"
#include "game/core/GameSession.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "tools/levelbot/HeaviestLevel.h"
#include "tools/levelbot/LevelBot.h"

namespace {

namespace fs = std::filesystem;
using mallowby::GameState;

constexpr float kStep = 1.0f / 60.0f;
constexpr int kFirstSecond = 60;
constexpr int kMaxRunFrames = 60 * 180;
constexpr int kAfterEndFrames = 60;
// Everything a run needs is made when the level loads (lists reserved, effects made inactive,
// routine frames and save entries prepared), so nothing is left to allocate in play.
constexpr uint64_t kAllocationBudget = 0;
constexpr size_t kListedFrames = 20;

struct AllocatingFrame {
  uint64_t frame = 0;
  uint64_t allocations = 0;
  GameState state = GameState::Playing;
};

class RunAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
    mb::Log::SetStderrLevel(mb::LogLevel::Error);
    _dir = fs::temp_directory_path() / ("mb-run-allocations-" + std::to_string(::getpid()));
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    mb::EngineOptions eo;
    eo.assetDirectory = std::string(MB_BUILD_DIR) + "/assets";
    _engine = std::make_unique<mb::Engine>(std::move(eo));
    mb::World& world = World();
    world.App().dataDirectory = _dir.string();
    world.App().screenSize = {1080, 1920};
    mb::ApplyBuildSettings(world);
    world.GetRandom().Seed(1);
    world.Scenes().SetBlockingLoads(true);
    _session = std::make_unique<mallowby::GameSession>(world);
    world.Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single);
    _bot = std::make_unique<mbbot::LevelBot>(world);
  }
  void TearDown() override {
    _bot.reset();
    _engine.reset();
    _session.reset();
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }

  mb::World& World() { return _engine->GetWorld(); }
  GameState State() const {
    auto* pm = mallowby::PlayManager::Instance();
    return pm && pm->HasPublished() ? pm->CurrentGameState() : GameState::Loading;
  }
  template <typename F>
  bool StepUntil(F done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) {
      World().GetInput().BeginFrame();
      World().Step(kStep);
    }
    return done();
  }

  mbbot::ErrorCountingSink _log;
  mb::ScopedLogSink _sink{_log};
  fs::path _dir;
  std::unique_ptr<mb::Engine> _engine;
  std::unique_ptr<mallowby::GameSession> _session;  // ends after the engine
  std::unique_ptr<mbbot::LevelBot> _bot;
};

// Faults it catches: anything that allocates in play again (a counter's text rebuilt per coin, a
// clip read from disk at its first sound, a prefab compiled or a path built at a spawn, the
// end-of-run save's text, cipher or file names made anew, an event line built through a JSON tree).
TEST_F(RunAllocations, TheHeaviestLevelPlayedThroughAllocatesNothingAfterItsFirstSecond) {
  ASSERT_TRUE(StepUntil([this] { return State() == GameState::Menu; }, 600));
  auto* lm = mallowby::LevelManager::Instance();
  ASSERT_NE(lm, nullptr);
  std::string scene;
  int entries = 0;
  const int level = mbbot::HeaviestLevel(std::string(MB_BUILD_DIR) + "/assets", lm->SceneNames(), scene, entries);
  ASSERT_GE(level, 0);
  if (auto* pm = mallowby::PlayManager::Instance()) pm->Loading();
  lm->LoadLevel(level);
  ASSERT_TRUE(StepUntil(
      [&] {
        auto* stage = mallowby::StageManager::Instance();
        return State() == GameState::Menu && lm->CurrentLevel() == level && stage && stage->GetPlayerController();
      },
      600));
  StepUntil([] { return false; }, 3);
  StepUntil([this] { return !_engine->Ui().Raycast(mbbot::LevelBot::kTouchPoint); }, 1200);
  _bot->Reset();
  const size_t errorsBefore = _log.errors;

  mb::World& world = World();
  for (const bool down : {true, false}) {
    world.GetInput().BeginFrame();
    if (down)
      world.GetInput().TouchBegin(0, mbbot::LevelBot::kTouchPoint);
    else
      world.GetInput().TouchEnd(0, mbbot::LevelBot::kTouchPoint);
    world.Step(kStep);
  }
  ASSERT_EQ(State(), GameState::Playing) << "the tap started no run";

  uint64_t counted = 0;
  std::vector<AllocatingFrame> allocatingFrames;  // reserved: recording one allocates nothing
  allocatingFrames.reserve(kMaxRunFrames);
  GameState result = GameState::Playing;
  int after = 0;
  for (int frame = 2; frame < kMaxRunFrames && after < kAfterEndFrames; ++frame) {
    const bool ended = result != GameState::Playing;
    world.GetInput().BeginFrame();
    if (!ended && State() == GameState::Playing)
      _bot->Think(world.GetInput());
    else if (_bot->FingerDown())
      _bot->Release(world.GetInput());
    const uint64_t before = mb::bench::AllocationCount();
    world.Step(kStep);
    const uint64_t made = mb::bench::AllocationCount() - before;
    const GameState s = State();
    if (frame >= kFirstSecond && made > 0) {
      counted += made;
      allocatingFrames.push_back({world.GetTime().frameCount, made, s});
    }
    if (result == GameState::Playing && (s == GameState::Success || s == GameState::GameOver)) result = s;
    if (ended) ++after;
  }
  ASSERT_EQ(result, GameState::Success) << "the bot did not finish the level";
  EXPECT_EQ(_log.errors, errorsBefore);
  // Where they came from: the frames, with how many each made and the state the frame ended in. The
  // call stacks: break on malloc after the first second in gdb, or list the frames with bench_gameplay
  // (MB_BENCH_LIST_ALLOCATIONS=1).
  std::string frames;
  for (size_t i = 0; i < allocatingFrames.size() && i < kListedFrames; ++i) {
    const AllocatingFrame& f = allocatingFrames[i];
    frames += "\n  frame " + std::to_string(f.frame) + " (" + mallowby::GameStateName(f.state) +
              "): " + std::to_string(f.allocations);
  }
  EXPECT_LE(counted, kAllocationBudget) << counted << " allocations in " << allocatingFrames.size()
                                        << " frames after the first second; the first of them:" << frames;
}

}  // namespace
