// Tween costs: 10,000 concurrent float tweens per frame against tweeny doing the same work in the
// same binary, allocations of a steady frame, creation after the capacity reservation, and the
// game's kill-and-rebuild pattern of small sequences.
#include <benchmark/benchmark.h>
#include <tweeny.h>

#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace {

constexpr int kConcurrent = 10000;
constexpr int kCreated = 64000;
constexpr float kFrame = 1.0f / 60;

benchmark::Counter PerItem(benchmark::State& state, double itemsPerIteration) {
  // Seconds per item (printed with an SI prefix, e.g. 4.2n).
  return benchmark::Counter(static_cast<double>(state.iterations()) * itemsPerIteration,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Ours: 10,000 OutQuad float tweens, each writing its own value through a setter, advanced by
// whole world frames.
void BM_OursFloatTweensPerFrame(benchmark::State& state) {
  mb::World world;
  mb::TweenManager tw(world);
  tw.SetCapacity(kConcurrent, 0);
  std::vector<float> values(kConcurrent, 0.0f);
  for (int i = 0; i < kConcurrent; ++i) {
    float* v = &values[static_cast<size_t>(i)];
    tw.Float([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 1e6f);
  }
  world.Step(kFrame);  // starts: captures the start values
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    world.Step(kFrame);
    allocations += scope.Count();
  }
  benchmark::DoNotOptimize(values.data());
  state.counters["s_per_tween"] = PerItem(state, kConcurrent);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["active"] = static_cast<double>(tw.ActiveCount());
}
BENCHMARK(BM_OursFloatTweensPerFrame)->Unit(benchmark::kMicrosecond);

// The game's usual shape of the same: one-axis local moves, each linked to its object's lifetime.
void BM_OursLinkedAxisTweensPerFrame(benchmark::State& state) {
  mb::World world;
  mb::TweenManager tw(world);
  tw.SetCapacity(kConcurrent, 0);
  for (int i = 0; i < kConcurrent; ++i)
    tw.LocalMove(world.CreateGameObject("Blob")->GetTransform(), mb::Axis::Y, 1.0f, 1e6f);
  world.Step(kFrame);
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    world.Step(kFrame);
    allocations += scope.Count();
  }
  state.counters["s_per_tween"] = PerItem(state, kConcurrent);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OursLinkedAxisTweensPerFrame)->Unit(benchmark::kMicrosecond);

// tweeny, the same work its usual way: step each tween by the frame and store the value it returns.
void BM_TweenyFloatTweensPerFrame(benchmark::State& state) {
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kConcurrent);
  std::vector<float> values(kConcurrent, 0.0f);
  for (int i = 0; i < kConcurrent; ++i)
    tweens.push_back(tweeny::from(0.0f).to(1.0f).during(1000000000u).via(tweeny::easing::quadraticOut));
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    for (size_t i = 0; i < tweens.size(); ++i) values[i] = tweens[i].step(16);
    allocations += scope.Count();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(values.data());
  state.counters["s_per_tween"] = PerItem(state, kConcurrent);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TweenyFloatTweensPerFrame)->Unit(benchmark::kMicrosecond);

// tweeny at its fastest for the same work: step by a fraction of the duration (its float overload,
// no conversion from milliseconds) with step callbacks suppressed, storing the value it returns.
void BM_TweenyFloatTweensStepByProgressPerFrame(benchmark::State& state) {
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kConcurrent);
  std::vector<float> values(kConcurrent, 0.0f);
  for (int i = 0; i < kConcurrent; ++i)
    tweens.push_back(tweeny::from(0.0f).to(1.0f).during(1000000000u).via(tweeny::easing::quadraticOut));
  constexpr float kProgressPerFrame = 16.0f / 1000000000.0f;
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    for (size_t i = 0; i < tweens.size(); ++i) values[i] = tweens[i].step(kProgressPerFrame, true);
    allocations += scope.Count();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(values.data());
  state.counters["s_per_tween"] = PerItem(state, kConcurrent);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TweenyFloatTweensStepByProgressPerFrame)->Unit(benchmark::kMicrosecond);

// tweeny with a per-step callback writing the value, the closest match to a setter.
void BM_TweenyFloatTweensWithCallbackPerFrame(benchmark::State& state) {
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kConcurrent);
  std::vector<float> values(kConcurrent, 0.0f);
  for (int i = 0; i < kConcurrent; ++i) {
    float* v = &values[static_cast<size_t>(i)];
    tweens.push_back(tweeny::from(0.0f).to(1.0f).during(1000000000u).via(tweeny::easing::quadraticOut));
    tweens.back().onStep([v](float x) {
      *v = x;
      return false;
    });
  }
  for (auto _ : state) {
    for (auto& t : tweens) t.step(16);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(values.data());
  state.counters["s_per_tween"] = PerItem(state, kConcurrent);
}
BENCHMARK(BM_TweenyFloatTweensWithCallbackPerFrame)->Unit(benchmark::kMicrosecond);

// Creating 64,000 tweens after reserving room for them.
void BM_CreateTweensAfterReservation(benchmark::State& state) {
  mb::World world;
  mb::TweenManager tw(world);
  tw.SetCapacity(kCreated, 0);
  std::vector<float> values(kCreated, 0.0f);
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    for (int i = 0; i < kCreated; ++i) {
      float* v = &values[static_cast<size_t>(i)];
      tw.Float([v] { return *v; }, [v](float x) { *v = x; }, 1.0f, 0.5f).SetEase(mb::Ease::OutCubic).SetId(i & 7);
    }
    allocations += scope.Count();
    state.PauseTiming();
    tw.KillAll();
    world.Step(kFrame);
    state.ResumeTiming();
  }
  state.counters["s_per_tween"] = PerItem(state, kCreated);
  state.counters["allocs_per_tween"] =
      static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kCreated);
}
BENCHMARK(BM_CreateTweensAfterReservation)->Unit(benchmark::kMillisecond);

// The game's pattern: every frame 20 blobs kill their group and rebuild a six-step shape sequence
// plus a motion tween, with completion callbacks. A warm frame allocates nothing.
void BM_KillAndRebuildSequencesPerFrame(benchmark::State& state) {
  mb::World world;
  mb::TweenManager tw(world);
  tw.SetCapacity(200, 312);
  constexpr int kBlobs = 20;
  std::vector<mb::Transform*> wrappers;
  for (int i = 0; i < kBlobs; ++i) wrappers.push_back(&world.CreateGameObject("Wrapper")->GetTransform());
  int completions = 0;
  auto frame = [&] {
    for (int i = 0; i < kBlobs; ++i) {
      mb::Transform& w = *wrappers[static_cast<size_t>(i)];
      tw.Kill(100 + i);
      mb::Sequence seq = tw.Sequence().SetId(100 + i);
      seq.Append(tw.LocalScale(w, mb::Axis::Y, 1.25f, 0.13f).SetEase(mb::Ease::OutCubic))
          .Join(tw.LocalScale(w, mb::Axis::X, 0.8f, 0.13f).SetEase(mb::Ease::OutCubic))
          .Join(tw.LocalScale(w, mb::Axis::Z, 0.8f, 0.13f).SetEase(mb::Ease::OutCubic))
          .Append(tw.LocalScale(w, mb::Axis::Y, 0.7f, 0.27f).SetEase(mb::Ease::InOutCubic))
          .Join(tw.LocalScale(w, mb::Axis::X, 1.2f, 0.27f).SetEase(mb::Ease::InOutCubic))
          .Join(tw.LocalScale(w, mb::Axis::Z, 1.2f, 0.27f).SetEase(mb::Ease::InOutCubic))
          .OnComplete([&completions] { ++completions; });
      tw.Move(w, mb::Axis::Y, 10, 0.4f).SetEase(mb::Ease::OutCubic).SetId(100 + i).OnComplete([&completions] { ++completions; });
    }
    world.Step(kFrame);
  };
  for (int i = 0; i < 10; ++i) frame();
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    frame();
    allocations += scope.Count();
  }
  benchmark::DoNotOptimize(completions);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_KillAndRebuildSequencesPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
