// The blob's particle effects on the player prefab as the levels carry it: the landing puff and the
// crash burst sized to the blob and left where they were played, the walking dust sized with the
// blob and switched with its walk, and the spawned effects that remove themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/PlayManager.h"
#include "game/gameplay/FXController.h"
#include "game/gameplay/PlayerController.h"
#include "tests/game/player/PlayerWorld.h"

namespace {

using mallowby::FXController;
using mallowby::PlayerController;
using mbtest::Near;

// Owns the setup shared by the tests below. Ground, Blob, the touch helpers and the player pointer
// come from PlayerWorld; the blob and its effects belong to the world, so the pointers here are
// only borrowed.
class BlobEffects : public mbtest::PlayerWorld {
 protected:
  // The "Player" prefab standing at the origin on a long ground, started and past its late start.
  void SetUp() override {
    // Laid before the player is made, so the blob has something to stand on from its first step.
    Ground(-20, 400, 0);
    mb::GameObject* g = World().Instantiate(World().LoadPrefab("Player"), {0, 0, 0}, {});
    ASSERT_NE(g, nullptr);
    blob = g;
    player = g->GetComponent<PlayerController>();
    fx = g->GetComponent<FXController>();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(fx, nullptr);
    // The effects are asked for only after these steps, once the controllers have started.
    Step(2);
    ASSERT_NE(fx->FXLand(), nullptr);
    ASSERT_NE(fx->FXCrash(), nullptr);
    ASSERT_NE(fx->FXWalk(), nullptr);
  }

  // The model's displayed size once its grow wobble has settled.
  void GrowTo(float size) {
    // IncreaseSize takes a difference: going from 1 to 3 passes 2. A failed assertion here leaves
    // only this helper, and the calling test runs on.
    player->IncreaseSize(size - player->Size());
    StepSeconds(1.5f);
    ASSERT_FLOAT_EQ(fx->EffectScale(), size);
  }

  // A full jump from the ground and the landing after it.
  void JumpAndLand() {
    TouchDown();
    Step(2);
    TouchUp();
    Step();
    // The blob must be seen in the air first; otherwise the wait below would end at once on the
    // ground it never left.
    ASSERT_FALSE(player->IsGrounded());
    ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }, 900));
  }

  // Steps until `ps` has live particles.
  bool UntilParticles(mb::ParticleSystem& ps) {
    // Gives up after 30 steps and returns false, so callers assert on the result.
    return StepUntil([&] { return ps.ParticleCount() > 0; }, 30);
  }

  // Leaves out objects already being destroyed, so the sizes of these lists count living effects.
  std::vector<mb::GameObject*> RootsNamed(const std::string& name) {
    std::vector<mb::GameObject*> roots, named;
    World().RootObjects(roots);
    for (mb::GameObject* g : roots)
      if (g->Name() == name && !g->IsDestroying()) named.push_back(g);
    return named;
  }

  mb::GameObject* blob = nullptr;
  FXController* fx = nullptr;
};

TEST_F(BlobEffects, ALandingOfASizeThreeBlobPlaysAPuffThreeTimesAsLargeAsAtSizeOne) {
  mb::ParticleSystem& puff = *fx->FXLand();
  // A copy taken before anything plays, so the limits below rest on the prefab's own range.
  const mb::FloatRange authored = puff.startSize;
  for (const float size : {1.0f, 3.0f}) {
    SCOPED_TRACE(size);
    if (size != player->Size()) GrowTo(size);
    // Removes particles of an earlier landing, which would have the previous size.
    puff.Clear();
    JumpAndLand();
    EXPECT_TRUE(Near(puff.GetTransform().Position(), blob->GetTransform().Position()))
        << "on the ground the blob was snapped to, not where the frame's fall had carried it";
    EXPECT_TRUE(Near(puff.GetTransform().LocalScale(), {size, size, size}));
    ASSERT_TRUE(UntilParticles(puff));
    // Born this frame or one before: the growth over their lives has barely begun.
    for (const mb::Particle& p : puff.Particles()) {
      // An authored range of 0.4 to 0.6 would allow about 1.2 to 1.89 at size 3. The lower slack
      // is for rounding, the upper one for the growth that has begun.
      EXPECT_GE(p.size, authored.min * size * 0.999f);
      EXPECT_LE(p.size, authored.max * size * 1.05f);
    }
  }
}

TEST_F(BlobEffects, TheCrashBurstAndTheLandingPuffStayWhereTheyWerePlayedWhenTheBlobMovesOn) {
  mb::Transform& puff = fx->FXLand()->GetTransform();
  mb::Transform& burst = fx->FXCrash()->GetTransform();
  // As siblings of the blob the effects do not inherit its movement or its scale.
  EXPECT_EQ(puff.Parent(), blob->GetTransform().Parent()) << "moved out of the player at its start";
  EXPECT_EQ(burst.Parent(), blob->GetTransform().Parent());

  player->Walk(true);
  StepSeconds(0.5f);
  fx->PlayFXLand();
  fx->PlayFXCrash();
  Step();
  // Read after the step, because the effects take the position the blob has at the end of the
  // frame, not the one at the time of the call.
  const mb::Vec3 playedAt = blob->GetTransform().Position();
  EXPECT_TRUE(Near(puff.Position(), playedAt)) << "where the blob ends the frame it was played in";
  EXPECT_TRUE(Near(burst.Position(), playedAt));
  StepSeconds(0.5f);
  // Proves that the blob really moved on, without which the two checks below would hold trivially.
  EXPECT_GT(blob->GetTransform().Position().x, playedAt.x + 1);
  EXPECT_TRUE(Near(puff.Position(), playedAt));
  EXPECT_TRUE(Near(burst.Position(), playedAt));
}

TEST_F(BlobEffects, AnEnemyThatDestroysTheBlobBurstsItWithTheCrashAtItsSize) {
  GrowTo(2);
  mb::ParticleSystem& burst = *fx->FXCrash();
  // Size 5 against 2, placed right on the blob, so the contact comes without any walking.
  Blob("Enemy", 5, blob->GetTransform().Position());
  ASSERT_TRUE(UntilParticles(burst));
  EXPECT_TRUE(Near(burst.GetTransform().Position(), blob->GetTransform().Position()));
  EXPECT_TRUE(Near(burst.GetTransform().LocalScale(), {2, 2, 2})) << "the displayed size when it was destroyed";
  std::vector<mb::ParticleSystem*> systems;
  burst.GetGameObject().GetComponentsInChildren(systems);
  // More than one system is required, so the loop is sure to cover a child as well.
  ASSERT_GT(systems.size(), 1u);
  for (mb::ParticleSystem* s : systems) EXPECT_GT(s->ParticleCount(), 0u) << "played with its child systems";
}

TEST_F(BlobEffects, TheWalkingDustFollowsTheSizeAndKeepsItsOtherSettings) {
  mb::ParticleSystem& dust = *fx->FXWalk();
  const float rate = dust.rateOverTime;
  const mb::FloatRange lifetime = dust.startLifetime;

  fx->SetSizeFXWalk(2);
  // The size range grows in proportion, 0.3 to 0.5 per unit of blob size: 0.6 to 1.0 at size 2,
  // and 0.9 to 1.5 at size 3 below.
  EXPECT_FLOAT_EQ(dust.startSize.min, 0.6f);
  EXPECT_FLOAT_EQ(dust.startSize.max, 1.0f);
  EXPECT_TRUE(Near(dust.shapeScale, {2, 2, 2}, 1e-6f));
  EXPECT_FLOAT_EQ(dust.rateOverTime, rate);
  EXPECT_FLOAT_EQ(dust.startLifetime.min, lifetime.min);
  EXPECT_FLOAT_EQ(dust.startLifetime.max, lifetime.max);

  // The player resizes it on its own contacts: a friend of size 2 makes a blob of size 3.
  Blob("ItemBigger", 2, blob->GetTransform().Position());
  // The blob starts at 1 and the friend adds its 2. Whole numbers this small are exact in a float,
  // so == is enough.
  ASSERT_TRUE(StepUntil([&] { return player->Size() == 3; }, 10));
  EXPECT_FLOAT_EQ(dust.startSize.min, 0.9f);
  EXPECT_FLOAT_EQ(dust.startSize.max, 1.5f);
  EXPECT_TRUE(Near(dust.shapeScale, {3, 3, 3}, 1e-6f));
}

TEST_F(BlobEffects, TheWalkingDustRunsWhileTheBlobWalksOnTheGroundOnly) {
  mb::ParticleSystem& dust = *fx->FXWalk();
  EXPECT_FALSE(dust.IsPlaying()) << "the blob stands until the run starts";
  player->Walk(true);
  // Checked without a step in between: Walk switches the dust within the call.
  EXPECT_TRUE(dust.IsPlaying());
  TouchDown();
  Step(2);
  TouchUp();
  Step();
  EXPECT_FALSE(dust.IsPlaying()) << "a jump leaves the dust behind";
  ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }, 900));
  EXPECT_TRUE(dust.IsPlaying()) << "the landing starts it again";
  // The blob is on the ground here, so it is the walk's end alone that stops the dust.
  player->Walk(false);
  EXPECT_FALSE(dust.IsPlaying()) << "leaving a stop sign walks without dust";
}

TEST_F(BlobEffects, SpawnedEffectsAppearWhereAskedAtTheirScaleAndAreGoneAfterFiveSeconds) {
  // At size 2 an effect that follows the blob differs from one of fixed scale; at size 1 both
  // would look the same.
  GrowTo(2);
  struct Case {
    const char* what;
    // A pointer to the member function lets one loop play all four effects, each at its own place.
    void (FXController::*play)(mb::Vec3);
    const char* effect;
    mb::Vec3 at;
    float scale;
  };
  const Case cases[] = {
      {"bigger", &FXController::PlayFXBigger, "GrowSparkle", {1, 2, 0}, 2},
      {"smaller", &FXController::PlayFXSmaller, "ShrinkPuff", {2, 2, 0}, 2},
      {"coin", &FXController::PlayFXGetCoin, "CoinSparkle", {3, 2, 0}, 1},
      {"key", &FXController::PlayFXGetKey, "CoinSparkle", {4, 2, 0}, 2},
  };
  for (const Case& c : cases) (fx->*c.play)(c.at);
  Step(3);
  ASSERT_EQ(RootsNamed("CoinSparkle").size(), 2u) << "the key effect is the coin's";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mb::GameObject* copy = nullptr;
    // The coin and the key share an effect name, so position tells their copies apart: x is 3 for
    // the coin and 4 for the key.
    for (mb::GameObject* g : RootsNamed(c.effect))
      if (Near(g->GetTransform().Position(), c.at)) copy = g;
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(Near(copy->GetTransform().LocalScale(), {c.scale, c.scale, c.scale}));
    auto* ps = copy->GetComponent<mb::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_GT(ps->ParticleCount(), 0u) << "plays at once";
    EXPECT_TRUE(Near(copy->GetTransform().EulerAngles(), {0, 0, 0}));
  }
  // The three steps above plus 4.7 s stay just short of 5 s; the further 0.4 s below goes past it.
  StepSeconds(4.7f);
  // One sparkle for growing, one puff for shrinking and two coin sparkles make the 4.
  EXPECT_EQ(RootsNamed("GrowSparkle").size() + RootsNamed("ShrinkPuff").size() + RootsNamed("CoinSparkle").size(), 4u)
      << "still there shortly before 5 s";
  StepSeconds(0.4f);
  EXPECT_TRUE(RootsNamed("GrowSparkle").empty());
  EXPECT_TRUE(RootsNamed("ShrinkPuff").empty());
  EXPECT_TRUE(RootsNamed("CoinSparkle").empty());
}

}  // namespace
