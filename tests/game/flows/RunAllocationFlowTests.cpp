// A played run allocates nothing after its first second: the heaviest level booted as the headless
// runner boots it, played by the level bot from the starting tap over the goal area to the end of the
// run (its save included) and a second of the result screen. Every heap allocation of this binary is
// counted (bench/AllocCounter.cpp replaces its allocator); the bot's decisions are left out, as a
// player's finger is. bench_gameplay's HeaviestLevel case measures the same run and, with
// MB_BENCH_LIST_ALLOCATIONS=1, lists the frames that allocate.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/base/GameState.h"
#include "tests/support/TempDir.h"
#include "tools/levelbot/BotSession.h"
#include "tools/levelbot/HeaviestLevel.h"
#include "tools/levelbot/LevelBot.h"

namespace {

using mallowby::GameState;

constexpr float kStep = mbbot::BotSession::kStep;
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

// The game as the headless runner builds it, with a data directory of its own and the bot's finger.
class RunAllocations : public ::testing::Test {
 protected:
  void SetUp() override {
    mb::Log::SetStderrLevel(mb::LogLevel::Error);
    _session.emplace(kAssets, _dir.Str());
  }

  const std::string kAssets = std::string(MB_BUILD_DIR) + "/assets";
  mbtest::TempDir _dir;
  mbbot::ErrorCountingSink _log;
  mb::ScopedLogSink _sink{_log};
  std::optional<mbbot::BotSession> _session;  // goes before the directory
};

// Faults it catches: anything that allocates in play again (a counter's text rebuilt per coin, a
// clip read from disk at its first sound, a prefab compiled or a path built at a spawn, the
// end-of-run save's text, cipher or file names made anew, an event line built through a JSON tree).
TEST_F(RunAllocations, TheHeaviestLevelPlayedThroughAllocatesNothingAfterItsFirstSecond) {
  std::string scene, why;
  int entries = 0;
  ASSERT_TRUE(mbbot::ToHeaviestLevel(*_session, kAssets, scene, entries, why)) << why;
  const size_t errorsBefore = _log.errors;

  mb::World& world = _session->World();
  mbbot::LevelBot& bot = _session->Bot();
  _session->Touch(true, mbbot::LevelBot::kTouchPoint);
  _session->Touch(false, mbbot::LevelBot::kTouchPoint);
  ASSERT_EQ(_session->State(), GameState::Playing) << "the tap started no run";

  uint64_t counted = 0;
  std::vector<AllocatingFrame> allocatingFrames;  // reserved: recording one allocates nothing
  allocatingFrames.reserve(kMaxRunFrames);
  GameState result = GameState::Playing;
  int after = 0;
  for (int frame = 2; frame < kMaxRunFrames && after < kAfterEndFrames; ++frame) {
    const bool ended = result != GameState::Playing;
    world.GetInput().BeginFrame();
    if (!ended && _session->State() == GameState::Playing)
      bot.Think(world.GetInput());
    else if (bot.FingerDown())
      bot.Release(world.GetInput());
    const uint64_t before = mb::bench::AllocationCount();
    world.Step(kStep);
    const uint64_t made = mb::bench::AllocationCount() - before;
    const GameState s = _session->State();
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
