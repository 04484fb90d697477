// A running effect allocates nothing per frame once warm. This binary counts operator new calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace {
// Replaces the global operator new and delete so that a plain or array allocation adds one to
// gNews, then compares the counter before and after a run of frames. The effect is first stepped
// until its buffers have grown; the measured frames then mix emission, deaths, movement and
// restarts. A probe allocation in between proves that the replaced operators are the ones in use.
std::atomic<long> gNews{0};
}

void* operator new(std::size_t size) {
  // Relaxed order is enough: the total matters, not its order against other memory.
  gNews.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would be taken for failure here, so a size of zero asks for
  // one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The memory came from malloc, so the deletes are replaced as well and return it with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(ParticleAllocations, ASteadyFrameWithEmissionDeathsAndPlayStopAllocatesNothing) {
  mb::World world;
  mb::GameObject* root = world.CreateGameObject("Fx");
  root->SetActive(false);
  auto* ps = root->AddComponent<mb::ParticleSystem>();
  ps->simulationSpace = mb::ParticleSpace::World;
  ps->rateOverTime = 200;
  ps->bursts = {{0, 50}, {0.5f, 50}};
  ps->startLifetime = {0.2f, 0.6f};
  ps->maxParticles = 300;
  ps->gravity = 5;
  mb::GameObject* child = world.CreateGameObject("Child", &root->GetTransform());
  auto* childPs = child->AddComponent<mb::ParticleSystem>();
  childPs->playOnAwake = false;
  childPs->bursts = {{0, 20}};
  childPs->looping = false;
  childPs->duration = 0.2f;
  root->SetActive(true);
  ps->Play();
  // 120 steps of 1/60 s are two seconds, more than three times the longest lifetime of 0.6 s.
  for (int i = 0; i < 120; ++i) world.Step(1.0f / 60);

  long before = gNews.load();
  // A compiler may drop a matching new and delete; the volatile pointer keeps the pair, so the
  // count rises by exactly one.
  int* volatile probe = new int(1);
  delete probe;
  ASSERT_EQ(gNews.load() - before, 1) << "the counting operator new is not in use";
  before = gNews.load();
  for (int i = 0; i < 600; ++i) {
    root->GetTransform().SetPosition({i * 0.1f, 0, 0});
    // Restarts fall on i = 0, 60, ..., 540, ten in the ten simulated seconds.
    if (i % 60 == 0) {
      ps->Stop();
      ps->Play();
    }
    world.Step(1.0f / 60);
  }
  EXPECT_EQ(gNews.load() - before, 0);
  // An effect that emitted nothing would also allocate nothing, so living particles are required.
  EXPECT_GT(ps->ParticleCount(), 0u);
}

}  // namespace
