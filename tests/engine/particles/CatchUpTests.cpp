// Particle systems that slept outside the world's activity region catch up when they wake: a
// looping emitter is at the phase and the crowd an always-awake twin has, a finished one-shot is gone.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace {

constexpr float kDt = 1.0f / 60;

mb::ParticleSystem* MakeSystem(mb::World& world, const char* name, bool looping) {
  mb::GameObject* g = world.CreateGameObject(name);
  g->GetTransform().SetPosition({100, 0, 0});
  auto* ps = g->AddComponent<mb::ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = looping;
  ps->duration = 0.7f;
  ps->startLifetime = {1, 1};
  ps->startSpeed = {0, 0};
  ps->sizeOverLifetime = 0;  // the size tells the age
  ps->rateOverTime = looping ? 30 : 0;
  if (!looping) ps->bursts = {{0, 12}};
  ps->Play();
  return ps;
}

void Frames(mb::World& world, int n) {
  for (int i = 0; i < n; ++i) world.Step(kDt);
}

float MeanSize(const mb::ParticleSystem& ps) {
  float sum = 0;
  for (const mb::Particle& p : ps.Particles()) sum += p.size;
  return ps.ParticleCount() ? sum / static_cast<float>(ps.ParticleCount()) : 0;
}

TEST(ParticleCatchUp, AWokenSystemIsWhereAnAlwaysAwakeOneIs) {
  for (bool looping : {true, false}) {
    SCOPED_TRACE(looping ? "looping" : "one-shot");
    mb::World world;
    mb::ParticleSystem* sleeper = MakeSystem(world, "Sleeper", looping);
    mb::ParticleSystem* twin = MakeSystem(world, "Twin", looping);
    twin->GetGameObject().SetAlwaysActive(true);
    Frames(world, 20);  // both run: 1/3 s in, particles of every age up to that
    world.SetActivityRegion(nullptr, -10, 10);
    Frames(world, 600);  // ten seconds, ten lifetimes
    ASSERT_EQ(world.SleepingCount(), 1u);
    world.SetActivityRegion(nullptr, 90, 110);
    Frames(world, 1);
    ASSERT_EQ(world.SleepingCount(), 0u);

    EXPECT_EQ(sleeper->IsPlaying(), twin->IsPlaying());
    EXPECT_NEAR(sleeper->PlaybackTime(), twin->PlaybackTime(), 1e-3f) << "the cycle's phase";
    if (looping) {
      // A steady crowd of rate x lifetime, ages spread over the whole lifetime (mean size half).
      ASSERT_NEAR(static_cast<float>(sleeper->ParticleCount()), static_cast<float>(twin->ParticleCount()), 2.0f);
      EXPECT_NEAR(MeanSize(*sleeper), MeanSize(*twin), 0.02f);
    } else {
      EXPECT_EQ(twin->ParticleCount(), 0u);
      EXPECT_EQ(sleeper->ParticleCount(), 0u) << "its burst died long ago";
    }
  }
}

TEST(ParticleCatchUp, ANapShorterThanALifetimeAgesTheLiveParticles) {
  mb::World world;
  mb::ParticleSystem* sleeper = MakeSystem(world, "Sleeper", false);
  mb::ParticleSystem* twin = MakeSystem(world, "Twin", false);
  twin->GetGameObject().SetAlwaysActive(true);
  Frames(world, 2);
  world.SetActivityRegion(nullptr, -10, 10);
  Frames(world, 20);
  ASSERT_EQ(world.SleepingCount(), 1u);
  world.SetActivityRegion(nullptr, 90, 110);
  Frames(world, 1);
  ASSERT_EQ(sleeper->ParticleCount(), 12u);
  ASSERT_EQ(twin->ParticleCount(), 12u);
  EXPECT_NEAR(MeanSize(*sleeper), MeanSize(*twin), 1e-3f);
  EXPECT_NEAR(sleeper->PlaybackTime(), twin->PlaybackTime(), 1e-3f);
}

}  // namespace
