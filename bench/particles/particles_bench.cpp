// Particle simulation cost per live particle and allocations of a steady frame of running effects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/AllocCounter.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace {

// `systems` looping world-space emitters kept near `perSystem` live particles each.
std::unique_ptr<mb::World> MakeWorld(int systems, int perSystem) {
  auto world = std::make_unique<mb::World>();
  for (int i = 0; i < systems; ++i) {
    mb::GameObject* g = world->CreateGameObject("Fx");
    g->SetActive(false);
    auto* ps = g->AddComponent<mb::ParticleSystem>();
    ps->simulationSpace = mb::ParticleSpace::World;
    ps->shape = mb::ParticleShape::Sphere;
    ps->startLifetime = {1, 1};
    ps->rateOverTime = static_cast<float>(perSystem);
    ps->maxParticles = perSystem + 8;
    ps->gravity = 5;
    ps->drag = 0.5f;
    ps->sizeOverLifetime = 0.5f;
    ps->colorOverLifetime = {{1, 1, 1, 1}, {1, 1, 1, 0}};
    g->SetActive(true);
  }
  for (int i = 0; i < 120; ++i) world->Step(1.0f / 60);
  return world;
}

// 20 systems of 500 particles; the figure is time per live particle per frame.
void BM_ParticleStepPerParticle(benchmark::State& state) {
  const int systems = 20, perSystem = 500;
  auto world = MakeWorld(systems, perSystem);
  for (auto _ : state) world->Step(1.0f / 60);
  state.counters["s_per_particle"] = benchmark::Counter(static_cast<double>(state.iterations()) * systems * perSystem,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParticleStepPerParticle)->Unit(benchmark::kMicrosecond);

// The game's load: a handful of small effects emitting, dying and replayed; should allocate nothing.
void BM_ParticleSteadyFrameAllocations(benchmark::State& state) {
  auto world = MakeWorld(6, 40);
  std::vector<mb::GameObject*> roots;
  world->RootObjects(roots);
  uint64_t frames = 0, allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    auto* ps = roots[frames % roots.size()]->GetComponent<mb::ParticleSystem>();
    if (frames % 30 == 0) {
      ps->Stop();
      ps->Play();
    }
    ps->Emit(3);
    world->Step(1.0f / 60);
    allocations += scope.Count();
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
}
BENCHMARK(BM_ParticleSteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

}  // namespace
