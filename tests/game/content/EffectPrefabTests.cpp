// The effect prefabs load from the asset folder, instantiate and behave as the game expects of them.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace {

// Each case runs in its own world with its own log sink, so an error logged while loading one
// prefab counts against that prefab alone. The ASSERTs end the whole test at a prefab that can't
// be used, because the lines after them dereference it.
TEST(EffectPrefabs, EachLoadsInstantiatesPlaysAndBehavesAsItsUseNeeds) {
  struct Case {
    const char* name;
    bool playsOnAwake;
    bool looping;
    bool worldSpace;
    bool hasChildSystem;
  };
  const Case cases[] = {
      {"WalkDust", false, true, true, false},  {"LandPuff", false, false, true, false},
      {"CrashBurst", false, false, true, true}, {"Confetti", false, false, true, false},
      {"SpinSparkle", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mb::MemorySink sink;
    mb::ScopedLogSink scoped(sink);
    mb::World world(MB_SOURCE_ASSET_DIR);
    mb::Prefab prefab = world.LoadPrefab(c.name);
    ASSERT_TRUE(prefab);
    mb::GameObject* g = world.Instantiate(prefab, {1, 2, 3}, {});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(sink.Count(mb::LogLevel::Error), 0u);

    auto* ps = g->GetComponent<mb::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // The list includes the system on the root itself, so only a size above one means a child
    // system.
    std::vector<mb::ParticleSystem*> all;
    g->GetComponentsInChildren(all);
    EXPECT_EQ(all.size() > 1, c.hasChildSystem);
    // This has to be read before Play below, which would hide the awake setting.
    EXPECT_EQ(ps->IsPlaying(), c.playsOnAwake);
    EXPECT_EQ(ps->looping, c.looping);
    EXPECT_EQ(ps->WorldSpace(), c.worldSpace);

    ps->Play();
    // Twelve frames are 0.2 s, enough for each system to have emitted.
    for (int i = 0; i < 12; ++i) world.Step(1.0f / 60);
    for (auto* s : all) EXPECT_GT(s->ParticleCount(), 0u);
    // Another 480 frames, 8 s.
    for (int i = 0; i < 60 * 8; ++i) world.Step(1.0f / 60);
    EXPECT_EQ(ps->IsAlive(), c.looping) << "one-shot effects end by themselves";
  }
}

}  // namespace
