// Gameplay frame costs on the headless engine with every game system running: the steady-state
// frame of a run on the longest built-in course and on a generated course ten times its length and
// density, and the cost of unloading and loading a level. Per-frame figures are reported as
// median and 99th percentile of individually timed World::Step calls, with heap allocations per
// frame counted around the same calls.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/AppSetup.h"
#include "bench/AllocCounter.h"
#include "engine/Engine.h"
#include "engine/camera/Camera.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/core/GameManager.h"
#include "game/core/GameSession.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kCourseLevel = 2;                   // "Level3", the longest built-in course
constexpr const char* kCourseScene = "Level3";
constexpr mb::Vec2 kOutside{540, 700};            // the middle of the course, away from every button
constexpr int kWarmUpFrames = 60;                 // the run's start-up tweens settle
constexpr int kMeasuredFrames = 600;              // ten seconds of the run

// Counts errors and warnings without keeping lines, so that it adds no allocations of its own.
class CountingSink final : public mb::LogSink {
 public:
  void Write(mb::LogLevel level, std::string_view) override {
    if (level == mb::LogLevel::Error) ++errors;
    if (level == mb::LogLevel::Warning) ++warnings;
  }
  size_t errors = 0;
  size_t warnings = 0;
};

// The game as the headless runner builds it, with a data directory of its own; frames are stepped
// by hand so that each World::Step can be timed on its own.
class GameRun {
 public:
  // `courseText`: when not empty, replaces the course scene before anything loads.
  explicit GameRun(const std::string& courseText = {}) {
    mb::Log::SetStderrLevel(mb::LogLevel::Error);
    _dir = fs::temp_directory_path() / ("mb-bench-gameplay-" + std::to_string(::getpid()) + "-" + std::to_string(_serial++));
    fs::remove_all(_dir);
    fs::create_directories(_dir);
    mb::EngineOptions eo;
    eo.assetDirectory = MB_BUILD_ASSET_DIR;
    _engine = std::make_unique<mb::Engine>(std::move(eo));
    mb::World& world = World();
    world.App().dataDirectory = _dir.string();
    world.App().screenSize = {1080, 1920};
    mb::ApplyBuildSettings(world);
    world.GetRandom().Seed(1);
    world.Scenes().SetBlockingLoads(true);
    if (!courseText.empty()) world.Assets().AddSceneText(kCourseScene, courseText);
    _session = std::make_unique<mallowby::GameSession>(world);
    world.Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single);
  }
  ~GameRun() {
    _engine.reset();
    _session.reset();
    std::error_code ec;
    fs::remove_all(_dir, ec);
  }

  mb::World& World() { return _engine->GetWorld(); }
  const CountingSink& Log() const { return _log; }

  void Step() {
    World().GetInput().BeginFrame();
    World().Step(kStep);
  }
  void Tap(mb::Vec2 p) {
    World().GetInput().BeginFrame();
    World().GetInput().TouchBegin(0, p);
    World().Step(kStep);
    World().GetInput().BeginFrame();
    World().GetInput().TouchEnd(0, p);
    World().Step(kStep);
  }
  template <typename F>
  bool StepUntil(F done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) Step();
    return done();
  }

  mallowby::GameState State() const {
    auto* pm = mallowby::PlayManager::Instance();
    return pm && pm->HasPublished() ? pm->CurrentGameState() : mallowby::GameState::Loading;
  }

  // Boots into the home screen of the course level; false (and the reason) when it does not get there.
  // `labels`: the course's blobs and the player carry their size labels (the start-up manager's
  // isNum), set before the course loads so that every blob asks for one.
  bool ToCourseMenu(std::string& why, bool labels = false) {
    if (!StepUntil([this] { return State() == mallowby::GameState::Menu; }, 600)) return Fail(why, "no home screen");
    auto* lm = mallowby::LevelManager::Instance();
    if (!lm) return Fail(why, "no level manager");
    if (labels) {
      auto* gm = mallowby::GameManager::Instance();
      if (!gm) return Fail(why, "no game manager");
      gm->isNum = true;
    }
    if (lm->CurrentLevel() != kCourseLevel || labels) {
      lm->LoadLevel(kCourseLevel);
      if (!StepUntil([this] { return World().FindScene(kCourseScene) && !World().Scenes().HasPending(); }, 600))
        return Fail(why, "the course did not load");
    }
    for (int i = 0; i < 3; ++i) Step();  // started, and the home screen laid out
    if (State() != mallowby::GameState::Menu) return Fail(why, "not on the home screen after the load");
    return true;
  }

  // A release on the home screen starts the run; the start-up settles before measuring.
  bool StartRun(std::string& why, bool labels = false) {
    if (!ToCourseMenu(why, labels)) return false;
    Tap(kOutside);
    if (State() != mallowby::GameState::Playing) return Fail(why, "the release started no run");
    for (int i = 0; i < kWarmUpFrames; ++i) Step();
    return true;
  }

 private:
  static bool Fail(std::string& why, const char* what) {
    why = what;
    return false;
  }
  static inline int _serial = 0;
  CountingSink _log;
  mb::ScopedLogSink _sink{_log};
  fs::path _dir;
  std::unique_ptr<mb::Engine> _engine;
  std::unique_ptr<mallowby::GameSession> _session;  // ends after the engine
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

// Steps kMeasuredFrames frames of a run, one timed iteration each, and reports the distribution.
// The measured loops stay out of line so that a profiler can collect them alone
// (valgrind --tool=callgrind --toggle-collect='*MeasureRun*').
[[gnu::noinline]] void MeasureRun(benchmark::State& state, GameRun& run) {
  std::vector<double> ms;
  ms.reserve(kMeasuredFrames + 16);
  uint64_t allocations = 0;
  size_t errorsBefore = run.Log().errors;
  auto* pm = mallowby::PlayManager::Instance();
  mb::World& world = run.World();
  for (auto _ : state) {
    world.GetInput().BeginFrame();
    mb::bench::AllocationScope scope;
    Clock::time_point t0 = Clock::now();
    world.Step(kStep);
    Clock::time_point t1 = Clock::now();
    allocations += scope.Count();
    double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s);
    ms.push_back(s * 1e3);
  }
  const double frames = static_cast<double>(ms.size());
  state.counters["median_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["max_ms"] = Percentile(ms, 1.0);
  state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0;
  state.counters["objects"] = static_cast<double>(world.Objects().Count());
  state.counters["distance"] = pm ? static_cast<double>(pm->CurrentDistance.Value()) : 0;
  state.counters["still_playing"] = run.State() == mallowby::GameState::Playing ? 1 : 0;
  state.counters["errors"] = static_cast<double>(run.Log().errors - errorsBefore);
}

// The built-in course: boot, a release on the home screen, the player walks.
void BM_CourseFrame(benchmark::State& state) {
  GameRun run;
  std::string why;
  if (!run.StartRun(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  MeasureRun(state, run);
}
BENCHMARK(BM_CourseFrame)->UseManualTime()->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// The same run with a size label over the player and every blob, placed each frame, and the coins'
// flights to the counter: labels, flights and the counter add no allocations in steady state.
void BM_CourseFrameWithLabels(benchmark::State& state) {
  GameRun run;
  std::string why;
  if (!run.StartRun(why, true)) {
    state.SkipWithError(why.c_str());
    return;
  }
  MeasureRun(state, run);
}
BENCHMARK(BM_CourseFrameWithLabels)->UseManualTime()->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// The course scene with its course pieces and blobs repeated `copies` times along x, one course
// length apart, and the goal moved to the end of the last copy. Names get a suffix per copy so that
// paths stay unique.
std::string RepeatedCourse(int copies, std::string& why) {
  std::ifstream in(std::string(MB_BUILD_ASSET_DIR) + "/scenes/" + kCourseScene + ".scene.json");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json scene = nlohmann::json::parse(text.str(), nullptr, false);
  if (scene.is_discarded() || !scene.contains("objects")) {
    why = "the course scene could not be read";
    return {};
  }
  auto xOf = [](const nlohmann::json& o) -> double {
    if (!o.contains("transform") || !o["transform"].contains("position")) return 0;
    return o["transform"]["position"][0].get<double>();
  };
  auto shift = [](nlohmann::json& o, double dx) {
    if (!o.contains("transform")) o["transform"] = nlohmann::json::object();
    nlohmann::json& t = o["transform"];
    if (!t.contains("position")) t["position"] = {0, 0, 0};
    t["position"][0] = t["position"][0].get<double>() + dx;
  };
  double length = 0;
  for (auto& o : scene["objects"])
    if (o.value("name", "") == "Goal") length = xOf(o);
  if (length <= 0) {
    why = "the course scene has no goal";
    return {};
  }
  for (auto& o : scene["objects"]) {
    const std::string name = o.value("name", "");
    if (name == "Course" || name == "Blobs") {
      nlohmann::json original = o["children"];
      nlohmann::json all = nlohmann::json::array();
      for (int c = 0; c < copies; ++c) {
        for (nlohmann::json piece : original) {
          if (c > 0) {
            shift(piece, length * c);
            piece["name"] = piece.value("name", "") + " #" + std::to_string(c);
          }
          all.push_back(std::move(piece));
        }
      }
      o["children"] = std::move(all);
    } else if (name == "Goal" || name == "GoalLine") {
      shift(o, length * (copies - 1));
    }
  }
  return scene.dump();
}

constexpr int kCopies = 10;

void BM_TenfoldCourseFrame(benchmark::State& state) {
  std::string why;
  std::string text = RepeatedCourse(kCopies, why);
  if (text.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  GameRun run(text);
  if (!run.StartRun(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  MeasureRun(state, run);
}
BENCHMARK(BM_TenfoldCourseFrame)->UseManualTime()->Iterations(kMeasuredFrames)->Unit(benchmark::kMicrosecond);

// Activity by distance as the game's stage would set it: the course scene's objects sleep outside
// the stretch of the course that the main camera can show (its view out to the end of the fog) plus
// a margin; the player, the camera rig and the level's managers always run.
constexpr float kFogEnd = 300;       // the course scenes' fog is complete there
constexpr float kActiveMargin = 12;  // beyond the view, so that nothing wakes in sight

class CourseActivity {
 public:
  explicit CourseActivity(mb::World& world) : _world(world) {
    _scene = world.FindScene(kCourseScene);
    if (!_scene) return;
    for (const char* root : {"Player", "CameraRig", "Stage", "Look"})
      if (mb::GameObject* g = _scene->Find(root)) g->SetAlwaysActive(true);
    _player = _scene->Find("Player");
    _callback = world.AddStageCallback(mb::FrameStage::Late, [this] { Follow(); });
    Follow();
  }
  ~CourseActivity() {
    if (_callback) _world.RemoveStageCallback(_callback);
    _world.ClearActivityRegion();
  }
  bool Ready() const { return _player.Get() != nullptr; }
  // Along x, as last set.
  float RegionWidth() const { return _regionWidth; }

 private:
  // The x extent of the camera's view volume cut at the fog's end, and the player's place.
  void Follow() {
    mb::GameObject* p = _player.Get();
    if (!p) return;
    float lo = p->GetTransform().Position().x, hi = lo;
    if (const mb::Camera* cam = mb::Camera::Main(_world)) {
      const mb::Vec2 screen = _world.App().screenSize;
      for (float distance : {cam->nearClip, std::min(cam->farClip, kFogEnd)})
        for (mb::Vec2 corner : {mb::Vec2{0, 0}, mb::Vec2{screen.x, 0}, mb::Vec2{0, screen.y}, screen}) {
          const float x = cam->ScreenToWorldPoint(corner, distance, screen).x;
          lo = std::min(lo, x);
          hi = std::max(hi, x);
        }
    }
    _world.SetActivityRegion(_scene, lo - kActiveMargin, hi + kActiveMargin);
    _regionWidth = hi - lo + 2 * kActiveMargin;
  }

  mb::World& _world;
  mb::Scene* _scene = nullptr;
  mb::Ref<mb::GameObject> _player;
  int _callback = 0;
  float _regionWidth = 0;
};

// The frame against the course's length: the course repeated 1, 2, 5, 10 and 20 times, with the
// player at the same spot near its start, without and with activity by distance (culling 0 / 1).
// `vs_1x` is the median frame over the one-fold course's of the same mode, `vs_1x_all_awake` over
// the one-fold course's without activity by distance (the one-fold cases run first).
void BM_CourseLengthFrame(benchmark::State& state) {
  static double oneFoldMedian[2] = {0, 0};
  const int copies = static_cast<int>(state.range(0));
  const bool culling = state.range(1) != 0;
  std::string why;
  std::string text = RepeatedCourse(copies, why);
  if (text.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  GameRun run(text);
  if (!run.ToCourseMenu(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::unique_ptr<CourseActivity> activity;
  if (culling) {
    activity = std::make_unique<CourseActivity>(run.World());
    if (!activity->Ready()) {
      state.SkipWithError("the course has no player");
      return;
    }
  }
  if (!run.StartRun(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  MeasureRun(state, run);
  const double median = state.counters["median_ms"];
  if (copies == 1) oneFoldMedian[culling] = median;
  state.counters["copies"] = copies;
  state.counters["sleeping"] = static_cast<double>(run.World().SleepingCount());
  state.counters["region_width"] = activity ? activity->RegionWidth() : 0;
  state.counters["vs_1x"] = oneFoldMedian[culling] > 0 ? median / oneFoldMedian[culling] : 0;
  // Against the one-fold course without activity by distance: the frame the game has today.
  state.counters["vs_1x_all_awake"] = oneFoldMedian[0] > 0 ? median / oneFoldMedian[0] : 0;
}
BENCHMARK(BM_CourseLengthFrame)
    ->ArgNames({"copies", "culling"})
    ->ArgsProduct({{1, 2, 5, 10, 20}, {0, 1}})
    ->UseManualTime()
    ->Iterations(kMeasuredFrames)
    ->Unit(benchmark::kMicrosecond);

// LevelManager::LoadCurrentLevel from the home screen of the course (the retry and home path):
// the request, then every frame until the unload and the load are done and the level's objects
// have started. The scene file is parsed once at the first load and cached, as in the game.
[[gnu::noinline]] void MeasureReloads(benchmark::State& state, GameRun& run) {
  auto* lm = mallowby::LevelManager::Instance();
  mb::World& world = run.World();
  uint64_t frames = 0;
  uint64_t loads = 0;
  double worstFrameMs = 0;
  std::vector<double> reloadMs;
  reloadMs.reserve(static_cast<size_t>(state.max_iterations));
  const size_t objectsBefore = world.Objects().Count();
  for (auto _ : state) {
    Clock::time_point t0 = Clock::now();
    lm->LoadCurrentLevel();
    int n = 0;
    do {
      Clock::time_point f0 = Clock::now();
      run.Step();
      worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
      ++n;
    } while (world.Scenes().HasPending() && n < 60);
    // The frame after activation runs the new objects' Start.
    Clock::time_point f0 = Clock::now();
    run.Step();
    worstFrameMs = std::max(worstFrameMs, std::chrono::duration<double, std::milli>(Clock::now() - f0).count());
    ++n;
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(s);
    reloadMs.push_back(s * 1e3);
    frames += static_cast<uint64_t>(n);
    ++loads;
    if (!world.FindScene(kCourseScene)) {
      state.SkipWithError("the course is not loaded after the reload");
      return;
    }
  }
  state.counters["median_ms"] = Percentile(reloadMs, 0.5);
  state.counters["max_ms"] = Percentile(reloadMs, 1.0);
  state.counters["frames_per_reload"] = loads ? static_cast<double>(frames) / static_cast<double>(loads) : 0;
  state.counters["worst_frame_ms"] = worstFrameMs;
  // Equal counts: a reload leaves nothing behind.
  state.counters["objects_before"] = static_cast<double>(objectsBefore);
  state.counters["objects_after"] = static_cast<double>(world.Objects().Count());
  state.counters["errors"] = static_cast<double>(run.Log().errors);
}

void BM_ReloadCourse(benchmark::State& state) {
  GameRun run;
  std::string why;
  if (!run.ToCourseMenu(why)) {
    state.SkipWithError(why.c_str());
    return;
  }
  MeasureReloads(state, run);
}
BENCHMARK(BM_ReloadCourse)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
