// The heaviest built-in level played through by the level bot: from the starting tap over the whole
// course, the goal area and the end of the run (its save included) to two seconds of the result
// screen. Every World::Step is timed on its own; the bot's decisions are made outside the timed and
// counted part, as a player's finger is. Reported: frame median, 99th percentile and worst, the
// end-of-run frame (the one that saves), and the heap allocations of every frame after the run's
// first second (bench/AllocCounter counts every allocation of the process).
//
// The heaviest level is the one whose scene file holds the most objects (children and prefab
// instances counted); it is chosen when the benchmark starts, so a new level that outweighs it is
// measured instead. MB_BENCH_LIST_ALLOCATIONS=1 lists every counted frame that allocates on stderr.
// Profile only the frames after the first second with
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*PlayCountedFrames*'
//       bench_gameplay --benchmark_filter=HeaviestLevel
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/base/GameState.h"
#include "tools/levelbot/BotSession.h"
#include "tools/levelbot/HeaviestLevel.h"
#include "tools/levelbot/LevelBot.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using mallowby::GameState;

namespace {

constexpr float kStep = mbbot::BotSession::kStep;
constexpr int kFirstSecond = 60;       // frames from the starting tap not counted for allocations
constexpr int kMaxRunFrames = 60 * 180;  // a run that has not ended by then is reported as such
constexpr int kAfterEndFrames = 120;   // the result screen's entrance

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// The game as the headless runner builds it (the level bot's session), with a data directory of its
// own, and the log's errors counted.
class LevelRun {
 public:
  LevelRun() {
    mb::Log::SetStderrLevel(mb::LogLevel::Error);
    _dir = fs::temp_directory_path() / ("mb-bench-level-" + std::to_string(::getpid()) + "-" + std::to_string(_serial++));
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    _session.emplace(MB_BUILD_ASSET_DIR, _dir.string());
  }
  ~LevelRun() {
    _session.reset();
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }

  mbbot::BotSession& Session() { return *_session; }
  mb::World& World() { return _session->World(); }
  mbbot::LevelBot& Bot() { return _session->Bot(); }
  size_t Errors() const { return _log.errors; }
  GameState State() const { return _session->State(); }

 private:
  static inline int _serial = 0;
  mbbot::ErrorCountingSink _log;
  mb::ScopedLogSink _sink{_log};
  fs::path _dir;
  std::optional<mbbot::BotSession> _session;
};

struct RunFigures {
  std::vector<double> frameMs;
  uint64_t countedAllocations = 0;
  int countedFrames = 0;
  double endFrameMs = 0;  // the frame in which the run ended (the save)
  uint64_t endFrameAllocations = 0;
  int runFrames = 0;  // from the tap to the end of the run
  GameState result = GameState::Playing;
  bool listAllocatingFrames = false;  // MB_BENCH_LIST_ALLOCATIONS set: each counted frame that allocates, on stderr
};

// One frame: the bot decides (not timed, not counted), then the world steps (timed and counted).
inline void PlayFrame(LevelRun& run, bool think, RunFigures& f, bool count) {
  mb::World& world = run.World();
  world.GetInput().BeginFrame();
  if (think) run.Bot().Think(world.GetInput());
  const uint64_t before = mb::bench::AllocationCount();
  const Clock::time_point t0 = Clock::now();
  world.Step(kStep);
  const Clock::time_point t1 = Clock::now();
  const uint64_t made = mb::bench::AllocationCount() - before;
  const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  f.frameMs.push_back(ms);
  if (count) {
    f.countedAllocations += made;
    ++f.countedFrames;
    if (made > 0 && f.listAllocatingFrames)
      std::fprintf(stderr, "frame %llu (%s): %llu allocations, %.3f ms\n",
                   static_cast<unsigned long long>(world.GetTime().frameCount), mallowby::GameStateName(run.State()),
                   static_cast<unsigned long long>(made), ms);
  }
  const GameState s = run.State();
  if (f.result == GameState::Playing && (s == GameState::Success || s == GameState::GameOver)) {
    f.result = s;
    f.endFrameMs = ms;
    f.endFrameAllocations = made;
  }
}

// Every frame after the run's first second, up to the end of the run and the result screen.
[[gnu::noinline]] void PlayCountedFrames(LevelRun& run, RunFigures& f) {
  int after = 0;
  for (int frame = kFirstSecond; frame < kMaxRunFrames && after < kAfterEndFrames; ++frame) {
    const GameState s = run.State();
    const bool ended = f.result != GameState::Playing;
    if (!ended) f.runFrames = frame + 1;
    if (ended && run.Bot().FingerDown()) {
      // lifted in a frame of its own, as a player's finger is
      mb::World& world = run.World();
      world.GetInput().BeginFrame();
      run.Bot().Release(world.GetInput());
      const uint64_t before = mb::bench::AllocationCount();
      world.Step(kStep);
      f.countedAllocations += mb::bench::AllocationCount() - before;
      ++f.countedFrames;
      continue;
    }
    PlayFrame(run, s == GameState::Playing, f, true);
    if (ended) ++after;
  }
}

void BM_HeaviestLevelPlayedThrough(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    LevelRun run;
    std::string why, scene;
    int entries = 0;
    if (!mbbot::ToHeaviestLevel(run.Session(), MB_BUILD_ASSET_DIR, scene, entries, why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    const size_t errorsBefore = run.Errors();
    RunFigures f;
    f.listAllocatingFrames = std::getenv("MB_BENCH_LIST_ALLOCATIONS") != nullptr;
    f.frameMs.reserve(kMaxRunFrames + kAfterEndFrames);
    // The starting tap: a press and a release, a frame each.
    for (const bool down : {true, false}) {
      const Clock::time_point t0 = Clock::now();
      run.Session().Touch(down, mbbot::LevelBot::kTouchPoint);
      f.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (run.State() != GameState::Playing) {
      state.SkipWithError("the tap started no run");
      return;
    }
    for (int frame = 2; frame < kFirstSecond; ++frame) PlayFrame(run, run.State() == GameState::Playing, f, false);
    PlayCountedFrames(run, f);
    double total = 0;
    for (double ms : f.frameMs) total += ms;
    state.SetIterationTime(total / 1e3);
    state.counters["median_ms"] = Percentile(f.frameMs, 0.5);
    state.counters["p99_ms"] = Percentile(f.frameMs, 0.99);
    state.counters["max_ms"] = Percentile(f.frameMs, 1.0);
    state.counters["end_frame_ms"] = f.endFrameMs;
    state.counters["end_frame_allocs"] = static_cast<double>(f.endFrameAllocations);
    state.counters["allocs_after_1s"] = static_cast<double>(f.countedAllocations);
    state.counters["allocs_per_frame"] =
        f.countedFrames > 0 ? static_cast<double>(f.countedAllocations) / f.countedFrames : 0;
    state.counters["run_frames"] = f.runFrames;
    state.counters["success"] = f.result == GameState::Success ? 1 : 0;
    state.counters["errors"] = static_cast<double>(run.Errors() - errorsBefore);
    state.SetLabel(scene + " (" + std::to_string(entries) + " entries)");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HeaviestLevelPlayedThrough)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
