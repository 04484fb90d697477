// Core engine costs: per-component update, prefab instantiation, allocations of a steady frame.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/core/Assets.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"

namespace {

class EmptyUpdate final : public mb::Component {
 public:
  void Update() override { benchmark::DoNotOptimize(this); }
};
class BenchSpinner final : public mb::Component {
 public:
  float speed = 90;
  void Update() override {
    auto& t = GetTransform();
    t.SetLocalRotation(t.LocalRotation() * mb::Quat::Euler(0, speed * GetTime().deltaTime, 0));
  }
  static void Describe(mb::TypeBuilder<BenchSpinner>& t) { t.Field("speed", &BenchSpinner::speed); }
};

// 10,000 components with an empty update; the figure is time per component per frame.
void BM_EmptyUpdatePerComponent(benchmark::State& state) {
  mb::World world;
  const int n = 10000;
  for (int i = 0; i < n; ++i) world.CreateGameObject("o")->AddComponent<EmptyUpdate>();
  world.Step(1.0f / 60);  // starts
  for (auto _ : state) world.Step(1.0f / 60);
  state.SetItemsProcessed(state.iterations() * n);
  // Seconds per component per frame (printed with an SI prefix, e.g. 6.5n).
  state.counters["s_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EmptyUpdatePerComponent)->Unit(benchmark::kMicrosecond);

constexpr const char* kCoinPrefab = R"({
  "name": "Coin", "tag": "Coin",
  "components": [{"type": "BenchSpinner", "speed": 180}],
  "children": [{"name": "Model", "transform": {"scale": 0.5}}, {"name": "Shadow"}]
})";

// 10,000 objects created from a prefab, then destroyed; the figure is time per object.
void BM_PrefabCreateDestroy(benchmark::State& state) {
  mb::World world;
  mb::ComponentRegistry::Instance().Add<BenchSpinner>("BenchSpinner");
  world.Assets().AddPrefabText("Coin", kCoinPrefab);
  mb::Prefab coin = world.LoadPrefab("Coin");
  std::vector<mb::GameObject*> made;
  made.reserve(10000);
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) made.push_back(world.Instantiate(coin, {float(i), 0, 0}, {}));
    for (auto* g : made) world.Destroy(g);
    made.clear();
    world.Step(1.0f / 60);
  }
  // Seconds per object (printed with an SI prefix, e.g. 5.9u).
  state.counters["s_per_object"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrefabCreateDestroy)->Unit(benchmark::kMillisecond)->Iterations(5);

// A world with spinning objects, a routine and a subscription: a steady frame should allocate nothing.
class Ticker final : public mb::Component {
 public:
  int ticks = 0;
  void Start() override { StartRoutine(Loop()); }
  mb::Routine Loop() {
    for (;;) {
      co_await mb::WaitForSeconds(0.1);
      ++ticks;
      co_await mb::NextFrame();
    }
  }
};

void BM_SteadyFrameAllocations(benchmark::State& state) {
  mb::World world;
  mb::ComponentRegistry::Instance().Add<BenchSpinner>("BenchSpinner");
  world.Assets().AddPrefabText("Coin", kCoinPrefab);
  mb::Prefab coin = world.LoadPrefab("Coin");
  for (int i = 0; i < 500; ++i) world.Instantiate(coin, {float(i), 0, 0}, {});
  for (int i = 0; i < 50; ++i) world.CreateGameObject("t")->AddComponent<Ticker>();
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);  // warm: routine records recycled
  uint64_t frames = 0;
  mb::bench::AllocationScope allocs;
  for (auto _ : state) {
    world.Step(1.0f / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
