// Camera rig costs: a frame of the brain following a moving target, blending between two cameras,
// and the main-camera lookup; allocations per frame in steady state.
#include <benchmark/benchmark.h>

#include "bench/AllocCounter.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"

namespace {

class Walker final : public mb::Component {
 public:
  void Update() override {
    auto& t = GetTransform();
    t.SetPosition(t.Position() + mb::Vec3{3 * GetTime().deltaTime, 0, 0});
  }
};

struct Rig {
  mb::World world;
  mb::VirtualCamera* a;
  mb::VirtualCamera* b;
  Rig() {
    mb::GameObject* cam = world.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<mb::Camera>();
    cam->AddComponent<mb::CameraBrain>();
    mb::GameObject* blob = world.CreateGameObject("Blob");
    blob->AddComponent<Walker>();
    for (auto** v : {&a, &b}) {
      *v = world.CreateGameObject("VCam")->AddComponent<mb::VirtualCamera>();
      (*v)->followTarget = blob;
      (*v)->lookAtTarget = blob;
    }
    a->followOffset = {0, 4, -8};
    b->followOffset = {-6, 6, -6};
    b->priority = 5;
    world.Step(1.0f / 60);
  }
};

// A whole world frame with the brain following a walking blob (no blend).
void BM_FollowFrame(benchmark::State& state) {
  Rig rig;
  for (int i = 0; i < 10; ++i) rig.world.Step(1.0f / 60);
  mb::bench::AllocationScope allocs;
  for (auto _ : state) rig.world.Step(1.0f / 60);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FollowFrame);

// Frames with a blend always running: the live camera switches every 60 frames.
void BM_BlendingFrame(benchmark::State& state) {
  Rig rig;
  for (int i = 0; i < 10; ++i) rig.world.Step(1.0f / 60);
  mb::bench::AllocationScope allocs;
  int n = 0;
  for (auto _ : state) {
    if (++n % 60 == 0) rig.b->priority = rig.b->priority > 10 ? 5 : 20;
    rig.world.Step(1.0f / 60);
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BlendingFrame);

void BM_CameraMain(benchmark::State& state) {
  Rig rig;
  mb::bench::AllocationScope allocs;
  for (auto _ : state) benchmark::DoNotOptimize(mb::Camera::Main(rig.world));
  state.counters["allocs"] = static_cast<double>(allocs.Count());
}
BENCHMARK(BM_CameraMain);

}  // namespace
