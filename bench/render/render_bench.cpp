// Renderer cost per frame on an offscreen context: 1,000 mixed objects under fog, with blobs wearing
// faces and shadows, laid out as a course (most of it culled) and as a field all inside the view.
// Reports CPU time inside Render (GPU work excluded; with Mesa's software driver the driver's work is
// CPU time too), the objects drawn and culled, draw calls and heap allocations per frame (the
// driver's own included).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/AllocCounter.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

namespace {

// Where the objects stand: a course along x seen from behind, about half of it inside the view (what
// a level looks like), or a field laid out inside the view so that every object is drawn.
enum class Layout { Course, AllInView };

// Platforms, coins, stars, pillars, and blobs with faces and shadows.
void BuildLevel(mb::World& world, int objects, Layout layout = Layout::Course) {
  world.CreateScene("Bench");
  mb::GameObject* cam = world.CreateGameObject("Camera");
  cam->SetTag("MainCamera");
  cam->GetTransform().SetLocalPosition({0, 4, -12});
  cam->GetTransform().SetLocalEulerAngles({12, 20, 0});
  cam->AddComponent<mb::Camera>();
  auto* look = world.CreateGameObject("Look")->AddComponent<mb::RenderSettings>();
  look->fogStart = 15;
  look->fogEnd = 70;

  const mb::MeshKind kinds[] = {mb::MeshKind::Box, mb::MeshKind::Disc, mb::MeshKind::Star, mb::MeshKind::Cylinder,
                                mb::MeshKind::Sphere, mb::MeshKind::Blob, mb::MeshKind::Disc, mb::MeshKind::Box};
  for (int i = 0; i < objects; ++i) {
    mb::MeshKind kind = kinds[i % 8];
    mb::GameObject* g = world.CreateGameObject("Object");
    float x = static_cast<float>(i / 8) * 1.6f - 20, z = static_cast<float>(i % 8) * 1.5f;
    if (layout == Layout::AllInView) {
      // 25 across, rows going away from the camera along its view line (it looks 20 degrees to the
      // right), each row as wide as the view is at its distance.
      const int col = i % 25, row = i / 25;
      z = static_cast<float>(row) * 0.8f;
      const float distance = z + 12;
      x = distance * 0.364f + (static_cast<float>(col) - 12) * distance * 0.025f;
    }
    g->GetTransform().SetLocalPosition({x, kind == mb::MeshKind::Box ? -0.5f : 0.8f, z});
    auto* mr = g->AddComponent<mb::MeshRenderer>();
    mr->mesh = kind;
    mr->color = {0.6f + 0.4f * static_cast<float>(i % 3) / 2, 0.7f, 0.8f, i % 50 == 0 ? 0.6f : 1.0f};
    mr->sheen = kind == mb::MeshKind::Blob ? 1.0f : 0.2f;
    if (kind == mb::MeshKind::Box) {
      g->GetTransform().SetLocalScale({1.6f, 1, 1.5f});
      mr->texture = "Checker";
    }
    if (kind == mb::MeshKind::Blob) {
      g->AddComponent<mb::BlobShadow>();
      mb::GameObject* face = world.CreateGameObject("Face", &g->GetTransform());
      face->GetTransform().SetLocalPosition({0, 0.5f, -0.53f});
      face->GetTransform().SetLocalScale({0.55f, 0.55f, 0.55f});
      face->AddComponent<mb::FaceSprite>();
    }
  }
}

void RenderFrames(benchmark::State& state, Layout layout) {
  mb::OffscreenContext context;
  if (!context.Create(540, 960)) {
    state.SkipWithError("no offscreen EGL context");
    return;
  }
  mb::World world;
  BuildLevel(world, static_cast<int>(state.range(0)), layout);
  mb::Renderer renderer(world);
  if (!renderer.Initialize()) {
    state.SkipWithError("renderer failed to initialise");
    return;
  }
  for (int i = 0; i < 3; ++i) renderer.Render(0, 0, 540, 960);  // textures, buffer growth
  context.Finish();

  double cpuMs = 0;
  uint64_t allocations = 0;
  for (auto _ : state) {
    mb::bench::AllocationScope scope;
    auto start = std::chrono::steady_clock::now();
    renderer.Render(0, 0, 540, 960);
    auto end = std::chrono::steady_clock::now();
    allocations += scope.Count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    cpuMs += renderer.LastStats().cpuMs;
    context.Finish();  // the GPU's share stays out of the measured time
  }
  const auto& s = renderer.LastStats();
  state.counters["drawCalls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["culled"] = renderer.LastDrawList().CulledCount();
  state.counters["drawn"] = static_cast<double>(renderer.LastDrawList().MeshInstances().size());
  state.counters["cpuMs"] = cpuMs / static_cast<double>(state.iterations());
  state.counters["allocsPerFrame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// A fixed number of frames each: an empty frame is so short that a time-based run would go on for
// minutes of GPU synchronisation.
void BM_RenderMixedLevelWithFog(benchmark::State& state) { RenderFrames(state, Layout::Course); }
BENCHMARK(BM_RenderMixedLevelWithFog)->Arg(0)->Arg(1000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The same 1,000 objects all inside the view ("drawn" says how many the renderer drew).
void BM_RenderAllInView(benchmark::State& state) { RenderFrames(state, Layout::AllInView); }
BENCHMARK(BM_RenderAllInView)->Arg(1000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The CPU side alone: walking the world, culling, sorting and batching.
void BM_GatherDrawList(benchmark::State& state) {
  mb::World world;
  BuildLevel(world, static_cast<int>(state.range(0)));
  mb::DrawList list;
  // An untimed first build lets the list's buffers grow before allocations are counted. The
  // aspect, 0.5625, is that of the 540 by 960 target above.
  list.Build(world, 540.0f / 960);
  mb::bench::AllocationScope scope;
  for (auto _ : state) {
    list.Build(world, 540.0f / 960);
    benchmark::DoNotOptimize(list.MeshInstances().data());
  }
  state.counters["batches"] = static_cast<double>(list.MeshBatches().size());
  state.counters["allocsPerFrame"] = static_cast<double>(scope.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_GatherDrawList)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
