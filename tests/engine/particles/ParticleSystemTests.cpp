// Particle emission, lifetime, shapes, spaces and control of child systems in a headless world.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace {

using mb::ParticleShape;
using mb::ParticleSpace;
using mb::ParticleSystem;
using mb::Vec3;

// Steps of 1/8 s are exact in binary, so burst times on eighths land in known frames.
constexpr float kStep = 0.125f;

// A system configured before it wakes, as a prefab would be; it does not play until asked.
ParticleSystem* MakeSystem(mb::World& world, const std::function<void(ParticleSystem&)>& configure,
                           mb::Transform* parent = nullptr) {
  mb::GameObject* g = world.CreateGameObject("Fx", parent);
  // The object stays inactive while its fields are set, so that waking sees the final values.
  // configure runs after the defaults below and may override them, as the playOnAwake test does.
  g->SetActive(false);
  auto* ps = g->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->rateOverTime = 0;
  // Ten seconds outlast the tests that keep this default, so their counts change through emission
  // and not through deaths.
  ps->startLifetime = {10, 10};
  ps->startSpeed = {0, 0};
  configure(*ps);
  g->SetActive(true);
  return ps;
}

void Steps(mb::World& world, int n, float dt = kStep) {
  for (int i = 0; i < n; ++i) world.Step(dt);
}

TEST(ParticleSystem, BurstsFireOncePerCycleInTheFrameThatReachesTheirTime) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    p.duration = 1;
    p.bursts = {{0, 5}, {0.5f, 3}};
  });
  ps->Play();
  world.Step(kStep);  // [0, 0.125)
  EXPECT_EQ(ps->ParticleCount(), 5u);
  Steps(world, 3);  // up to [0.375, 0.5): the second burst is not yet due
  EXPECT_EQ(ps->ParticleCount(), 5u);
  world.Step(kStep);  // [0.5, 0.625)
  EXPECT_EQ(ps->ParticleCount(), 8u);
  Steps(world, 3);  // to the end of the cycle
  EXPECT_EQ(ps->ParticleCount(), 8u);
  // Eight steps have filled the cycle of 1 s. The ninth pays the burst at 0 again, 8 + 5 = 13,
  // while the one at 0.5 is not yet due.
  world.Step(kStep);  // a looping system starts its next cycle
  EXPECT_EQ(ps->ParticleCount(), 13u);
}

TEST(ParticleSystem, AFrameLongerThanACycleStillPaysEachBurstOncePerCycle) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    // The first step of 0.3 s is longer than the 0.25 s cycle. Comparing just the wrapped times, 0
    // before and 0.05 after, would miss the burst at 0.1, so the cycle that was passed has to be
    // paid on its own.
    p.duration = 0.25f;
    p.bursts = {{0.1f, 1}};
  });
  ps->Play();
  world.Step(0.3f);  // a whole cycle and 0.05 s of the next
  EXPECT_EQ(ps->ParticleCount(), 1u);
  world.Step(0.1f);  // [0.05, 0.15) of the second cycle
  EXPECT_EQ(ps->ParticleCount(), 2u);
}

TEST(ParticleSystem, ANonLoopingCycleFiresABurstAtItsEndAndThenStopsPlaying) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    p.duration = 0.25f;
    p.looping = false;
    // A frame's window leaves out its end, so a burst at exactly 0.25 lies outside the last window
    // [0.125, 0.25). A looping system would have a next cycle; this one has none, so its final
    // frame must take the end in.
    p.bursts = {{0.25f, 4}};
  });
  ps->Play();
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 0u);
  EXPECT_TRUE(ps->IsPlaying());
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 4u);
  // IsPlaying speaks of the emission cycle, while IsAlive stays true as long as particles remain.
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());
  Steps(world, 4);
  EXPECT_EQ(ps->ParticleCount(), 4u) << "a finished cycle does not burst again";
}

TEST(ParticleSystem, RateOverTimeCarriesFractionsAcrossFrames) {
  mb::World world;
  // 10 per second over 0.125 s is 1.25 particles a frame. Dropping the fraction would give 8 after
  // eight frames; carrying it gives 10.
  auto* ps = MakeSystem(world, [](ParticleSystem& p) { p.rateOverTime = 10; });
  ps->Play();
  Steps(world, 8);  // one second
  EXPECT_EQ(ps->ParticleCount(), 10u);
}

TEST(ParticleSystem, ParticlesDieWhenTheirLifetimeEnds) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    // Shorter than one step, so the cycle is over after the first frame and IsAlive depends on the
    // particles alone.
    p.duration = 0.1f;
    p.looping = false;
    p.startLifetime = {0.5f, 0.5f};
    p.bursts = {{0, 4}};
  });
  ps->Play();
  Steps(world, 4);  // born in the first frame, 0.375 s old now
  EXPECT_EQ(ps->ParticleCount(), 4u);
  // The fifth step brings the age to exactly 0.5, and reaching the lifetime is enough to die. With
  // emission finished too, the system is no longer alive.
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 0u);
  EXPECT_FALSE(ps->IsAlive());
}

TEST(ParticleSystem, ColourAndSizeFollowTheLifetimeCurves) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    p.startLifetime = {1, 1};
    p.startSize = {2, 2};
    p.sizeOverLifetime = 0;
    p.startColor = {1, 0.5f, 0, 1};
    p.colorOverLifetime = {{1, 1, 1, 1}, {1, 1, 1, 0}};
  });
  // Emit works without Play, and Step still ages the result. These particles exist before the
  // first step, so four steps make them 0.5 s old in a life of 1 s. Size runs from 2 to 2 * 0 and
  // is 1 halfway; alpha runs from 1 to 0 and is 0.5; green keeps its 0.5 because both ends of the
  // curve multiply it by 1.
  ps->Emit(1);
  Steps(world, 4);  // half its life
  ASSERT_EQ(ps->ParticleCount(), 1u);
  const mb::Particle& p = ps->Particles()[0];
  EXPECT_FLOAT_EQ(p.size, 1);
  EXPECT_FLOAT_EQ(p.color.g, 0.5f);
  EXPECT_FLOAT_EQ(p.color.a, 0.5f);
}

TEST(ParticleSystem, StartSizeAndShapeScaleSetByCodeApplyToNewParticles) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    p.shape = ParticleShape::Box;
    p.maxParticles = 500;
  });
  // What the walking dust gets for a blob of size 2.
  ps->startSize = {0.6f, 1.0f};
  // Set after the system has woken, so emission must read the current fields and not values taken
  // at wake-up.
  ps->shapeScale = {2, 2, 2};
  // With 500 draws the extremes come close to the limits. The lowest eighth of the size range, 0.6
  // to 0.65, stays empty with a chance of 0.875 to the power of 500, which is practically nil.
  ps->Emit(500);
  float lo = 10, hi = 0, spread = 0;
  for (const mb::Particle& p : ps->Particles()) {
    lo = std::min(lo, p.size);
    hi = std::max(hi, p.size);
    spread = std::max({spread, std::fabs(p.position.x), std::fabs(p.position.y), std::fabs(p.position.z)});
  }
  EXPECT_GE(lo, 0.6f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, 0.65f) << "sizes are drawn between the constants, not fixed at one";
  EXPECT_GT(hi, 0.95f);
  // A unit box reaches 0.5 from its centre, so a scale of 2 puts the limit at 1.
  EXPECT_LE(spread, 1.0f);
  EXPECT_GT(spread, 0.9f) << "the unit box is scaled by two";
}

TEST(ParticleSystem, EachShapeEmitsFromItsVolumeAndOpensUpwards) {
  struct Case {
    const char* name;
    ParticleShape shape;
    // 1 fills the volume, 0 keeps births on its outer surface: the shell of the sphere or the rim
    // of the cone's disc.
    float thickness;
    std::function<bool(Vec3)> bornInside;
  };
  const float r = 2;
  auto xz = [](Vec3 p) { return std::sqrt(p.x * p.x + p.z * p.z); };
  const Case cases[] = {
      {"sphere", ParticleShape::Sphere, 1, [&](Vec3 p) { return p.Length() <= r + 1e-4f; }},
      {"sphere shell", ParticleShape::Sphere, 0, [&](Vec3 p) { return std::fabs(p.Length() - r) < 1e-4f; }},
      {"hemisphere", ParticleShape::Hemisphere, 1, [&](Vec3 p) { return p.y >= 0 && p.Length() <= r + 1e-4f; }},
      {"cone disc", ParticleShape::Cone, 1, [&](Vec3 p) { return p.y == 0 && xz(p) <= r + 1e-4f; }},
      {"cone ring", ParticleShape::Cone, 0, [&](Vec3 p) { return p.y == 0 && std::fabs(xz(p) - r) < 1e-4f; }},
      {"box", ParticleShape::Box, 1,
       [](Vec3 p) { return std::fabs(p.x) <= 0.5f && std::fabs(p.y) <= 0.5f && std::fabs(p.z) <= 0.5f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mb::World world;
    auto* ps = MakeSystem(world, [&](ParticleSystem& p) {
      p.shape = c.shape;
      p.radius = r;
      p.radiusThickness = c.thickness;
      p.angle = 30;
      p.startSpeed = {1, 1};
    });
    ps->Emit(200);
    // Birth places are copied before the Step, while the particles have not moved. What each has
    // travelled afterwards gives its direction of flight.
    std::vector<Vec3> born;
    for (const mb::Particle& p : ps->Particles()) {
      EXPECT_TRUE(c.bornInside(p.position)) << p.position.x << ", " << p.position.y << ", " << p.position.z;
      born.push_back(p.position);
    }
    world.Step(kStep);
    // A full sphere sends particles downwards too, so the upward check does not apply to it.
    if (c.shape == ParticleShape::Sphere) continue;
    for (size_t i = 0; i < born.size(); ++i) {
      // Swap-removal cannot reorder here: nobody died.
      Vec3 d = ps->Particles()[i].position - born[i];
      EXPECT_GT(d.y, 0);
      if (c.shape == ParticleShape::Cone) {
        // A direction within 30 degrees of straight up has a y part of at least cos(30), about
        // 0.866, of its length. The small margin absorbs rounding.
        EXPECT_GE(d.y, std::cos(30 * mb::kDeg2Rad) * d.Length() - 1e-5f);
      }
    }
  }
}

TEST(ParticleSystem, WorldSpaceParticlesStayBehindWhileLocalOnesFollowTheEmitter) {
  for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
    mb::World world;
    auto* ps = MakeSystem(world, [&](ParticleSystem& p) {
      p.simulationSpace = space;
      p.shape = ParticleShape::Box;
      // A box scaled to nothing puts the birth exactly at the emitter's origin, so the expected
      // place is known without knowing the draws.
      p.shapeScale = {0, 0, 0};
    });
    mb::Transform& t = ps->GetTransform();
    t.SetPosition({5, 0, 0});
    ps->Emit(1);
    t.SetPosition({10, 0, 0});
    world.Step(kStep);
    ASSERT_EQ(ps->ParticleCount(), 1u);
    Vec3 p = ps->Particles()[0].position;
    // Local particles are stored in the emitter's space and must pass through its transform before
    // the two cases can be compared.
    Vec3 worldPos = ps->WorldSpace() ? p : t.TransformPoint(p);
    EXPECT_EQ(ps->WorldSpace(), space == ParticleSpace::World);
    // Born with the emitter at x = 5, which then moves to 10: the world particle keeps 5, the
    // local one is carried along to 10.
    EXPECT_FLOAT_EQ(worldPos.x, space == ParticleSpace::World ? 5 : 10);
  }
}

TEST(ParticleSystem, GravityPullsTowardsWorldDownWhateverTheEmitterRotation) {
  for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
    SCOPED_TRACE(space == ParticleSpace::World ? "world" : "local");
    mb::World world;
    auto* ps = MakeSystem(world, [&](ParticleSystem& p) {
      p.simulationSpace = space;
      p.shape = ParticleShape::Box;
      p.shapeScale = {0, 0, 0};
      p.gravity = 8;
    });
    // After a quarter turn about z the emitter's own down axis lies along world x. Gravity applied
    // in local space without turning it back would show up as sideways motion and leave y at 0.
    ps->GetTransform().SetEulerAngles({0, 0, 90});
    ps->Emit(1);
    Steps(world, 2);
    Vec3 p = ps->Particles()[0].position;
    Vec3 w = ps->WorldSpace() ? p : ps->GetTransform().TransformPoint(p);
    // The loose bound asks for a clear fall without fixing how velocity and position are
    // integrated.
    EXPECT_LT(w.y, -0.1f);
    EXPECT_NEAR(w.x, 0, 1e-4f);
  }
}

TEST(ParticleSystem, AnEmitterScaledThreeTimesMakesAThreeTimesLargerEffect) {
  for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
    SCOPED_TRACE(space == ParticleSpace::World ? "world" : "local");
    std::vector<mb::Particle> result[2];
    const float scales[2] = {1, 3};
    for (int i = 0; i < 2; ++i) {
      mb::World world;  // same seed: the same draws
      auto* ps = MakeSystem(world, [&](ParticleSystem& p) {
        p.simulationSpace = space;
        p.shape = ParticleShape::Cone;
        p.startSpeed = {1, 2};
        p.startSize = {0.2f, 0.4f};
        p.gravity = 4;
        p.bursts = {{0, 10}};
      });
      // Scaled before Play, so the burst at 0 is already born at the new scale.
      ps->GetTransform().SetLocalScale({scales[i], scales[i], scales[i]});
      ps->Play();
      Steps(world, 3);
      for (mb::Particle p : ps->Particles()) {
        // Brings local particles into world space, so one comparison serves both spaces.
        if (!ps->WorldSpace()) p.position = ps->GetTransform().TransformPoint(p.position);
        result[i].push_back(p);
      }
    }
    ASSERT_EQ(result[0].size(), 10u);
    ASSERT_EQ(result[1].size(), 10u);
    // Pairs the particles by index, which works because the same draws fill both lists in the same
    // order and none dies in 0.375 s.
    for (size_t k = 0; k < 10; ++k) {
      // Size is compared as stored, in local space too, so the stored value must already contain
      // the emitter's scale.
      EXPECT_NEAR(result[1][k].size, 3 * result[0][k].size, 1e-4f);
      // For the height to triple, the start speed and the gravity must grow with the scale, not
      // just the shape.
      EXPECT_NEAR(result[1][k].position.y, 3 * result[0][k].position.y, 1e-4f);
      EXPECT_NEAR(result[1][k].position.x, 3 * result[0][k].position.x, 1e-4f);
    }
  }
}

TEST(ParticleSystem, MaxParticlesCapsBurstsEmitAndRate) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    p.maxParticles = 10;
    p.startLifetime = {0.3f, 0.3f};
    p.rateOverTime = 40;
    p.bursts = {{0, 25}};
  });
  ps->Play();
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 10u);
  ps->Emit(5);
  EXPECT_EQ(ps->ParticleCount(), 10u);
  // The ten particles are born in the first step and are 0.375 s old in the fourth, past their 0.3
  // s. The rate offers 40 * 0.125 = 5 a step, so new ones fill the gap while the cap still holds.
  Steps(world, 3);  // the burst dies and the rate refills the room it leaves
  EXPECT_GT(ps->ParticleCount(), 0u);
  EXPECT_LE(ps->ParticleCount(), 10u);
}

TEST(ParticleSystem, PlayAndStopWithChildrenReachTheActiveSystemsBelow) {
  mb::World world;
  auto* parent = MakeSystem(world, [](ParticleSystem& p) { p.rateOverTime = 20; });
  auto* child = MakeSystem(world, [](ParticleSystem& p) { p.rateOverTime = 20; }, &parent->GetTransform());
  auto* grandchild = MakeSystem(world, [](ParticleSystem& p) { p.rateOverTime = 20; }, &child->GetTransform());
  auto* inactive = MakeSystem(world, [](ParticleSystem&) {}, &parent->GetTransform());
  inactive->GetGameObject().SetActive(false);

  // Play without an argument includes children: the call passes through the child to the
  // grandchild but leaves out the inactive system.
  parent->Play();
  EXPECT_TRUE(child->IsPlaying());
  EXPECT_TRUE(grandchild->IsPlaying());
  EXPECT_FALSE(inactive->IsPlaying());
  Steps(world, 2);
  EXPECT_GT(grandchild->ParticleCount(), 0u);

  // SelfOnly stops the parent and must leave the systems below it running.
  parent->Stop(mb::ParticleScope::SelfOnly);
  EXPECT_FALSE(parent->IsPlaying());
  EXPECT_TRUE(child->IsPlaying());

  parent->Stop();
  EXPECT_FALSE(child->IsPlaying());
  EXPECT_FALSE(grandchild->IsPlaying());
  EXPECT_GT(grandchild->ParticleCount(), 0u) << "a plain stop lets particles finish";
  EXPECT_TRUE(parent->IsAlive());
  // Particles live for 10 s here, so no death can hide a new birth: an equal count means no
  // emission.
  size_t left = grandchild->ParticleCount();
  world.Step(kStep);
  EXPECT_EQ(grandchild->ParticleCount(), left) << "no emission after Stop";

  // The systems are already stopped, yet this second Stop must still clear their particles.
  parent->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::ClearParticles);
  EXPECT_EQ(grandchild->ParticleCount(), 0u);
  EXPECT_FALSE(parent->IsAlive());
}

TEST(ParticleSystem, ClearRemovesParticlesButEmissionGoesOn) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) { p.rateOverTime = 16; });
  ps->Play();
  Steps(world, 2);
  // 16 per second is exactly 2 a step, so two steps make 4 and leave no fraction to blur the later
  // count.
  ASSERT_EQ(ps->ParticleCount(), 4u);
  ps->Clear();
  EXPECT_EQ(ps->ParticleCount(), 0u);
  EXPECT_TRUE(ps->IsPlaying());
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 2u);
}

TEST(ParticleSystem, PlayingAgainDoesNotRestartAndPlayAfterStopDoes) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) { p.bursts = {{0, 3}}; });
  ps->Play();
  world.Step(kStep);
  // Had this second Play restarted the cycle, the burst at 0 would fire again and the count would
  // be 6 already.
  ps->Play();
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 3u);
  ps->Stop();
  // After a Stop the cycle begins anew: the 3 old particles live on and the burst at 0 adds 3
  // more.
  ps->Play();
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 6u);
}

TEST(ParticleSystem, PlayOnAwakeStartsTheSystemWhenItIsEnabled) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) { p.playOnAwake = true; });
  EXPECT_TRUE(ps->IsPlaying());
}

TEST(ParticleSystem, ScaledTimeDrivesTheSimulation) {
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) { p.rateOverTime = 16; });
  ps->Play();
  world.GetTime().timeScale = 0;
  Steps(world, 4);
  EXPECT_EQ(ps->ParticleCount(), 0u);
  world.GetTime().timeScale = 2;
  // A scale of 2 turns the 0.125 s step into 0.25 s, and 0.25 * 16 = 4. The frames at scale 0 must
  // have left no time behind to add to it.
  world.Step(kStep);
  EXPECT_EQ(ps->ParticleCount(), 4u);
}

TEST(ParticleSystem, OddSettingsAreReportedAndReplacedBySafeValues) {
  mb::MemorySink sink;
  mb::ScopedLogSink scoped(sink);
  mb::World world;
  auto* ps = MakeSystem(world, [](ParticleSystem& p) {
    p.duration = 0;
    p.maxParticles = -3;
    p.rateOverTime = -1;
    p.startLifetime = {0, 0};
    p.bursts = {{-1, -2}};
  });
  // The messages are there before Play or Step, so the settings are checked as the system wakes.
  EXPECT_EQ(sink.CountContaining("[ParticleSystem] Fx: "), 6u);
  EXPECT_FLOAT_EQ(ps->duration, 1);
  // A negative cap becomes 0, which means no room at all rather than no limit.
  EXPECT_EQ(ps->maxParticles, 0);
  ps->Play();
  Steps(world, 4);  // no endless cycle loop, nothing emitted into zero room
  EXPECT_EQ(ps->ParticleCount(), 0u);
  ps->maxParticles = 4;
  // Ten are asked for and four fit; the rest are dropped.
  ps->Emit(10);
  EXPECT_EQ(ps->ParticleCount(), 4u) << "a cap raised at run time is honoured";
  EXPECT_EQ(sink.CountContaining("[ParticleSystem]"), 6u) << "fixed values are not reported again";
}

TEST(ParticleSystem, TheSameSeedReplaysTheSameParticles) {
  auto run = [] {
    mb::World world;
    // Seeded before the system exists, so whatever it draws from waking onwards starts from the
    // same state.
    world.GetRandom().Seed(42);
    auto* ps = MakeSystem(world, [](ParticleSystem& p) {
      p.shape = ParticleShape::Sphere;
      p.startSpeed = {1, 3};
      p.startColors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
      p.rateOverTime = 30;
    });
    ps->Play();
    Steps(world, 6);
    // The lambda returns a vector by value, so the particles are copied out before the world that
    // owns them goes.
    return ps->Particles();
  };
  std::vector<mb::Particle> a = run(), b = run();
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Exact equality is right here: equal draws pass through equal arithmetic, so no tolerance is
    // needed.
    EXPECT_EQ(a[i].position, b[i].position);
    EXPECT_EQ(a[i].color, b[i].color);
  }
}

}  // namespace
