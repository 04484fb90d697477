// Ground contact: the swept probe lands falls of any speed, rises through platforms are ignored, and
// walking off an edge falls through the leave test.
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/RayCollider.h"
#include "tests/game/player/PlayerWorld.h"

namespace mbtest {
namespace {

// Drops a blob onto thin ground, sends it up through a platform, past a strip and off a ledge, and
// checks where it comes to stand. The landing tests build ground and a player, play frames until
// IsGrounded() changes and then read the blob's height. Inside this fixture the class's own name
// hides the inherited Ground(), so a segment has to be built with PlayerWorld::Ground().
class Ground : public PlayerWorld {
 protected:
  mb::Vec3 Pos() const { return Player().GetTransform().Position(); }
  // Child 0 is the wrapper with the contact volume; the probe is found by its order and must stay
  // second.
  mb::Transform& Probe() const { return *Player().GetTransform().GetChild(1); }
};

TEST_F(Ground, AFallOfAnySpeedLandsOnThinGround) {
  struct Case {
    float top;
    float frameSeconds;
  } cases[] = {{25, 1.0f / 60}, {5, 1.0f / 60}, {-5, 1.0f / 60}, {-5, 0.25f}};
  for (const Case& c : cases) {
    MakePlayer({0, 30, 0});
    mb::GameObject* ground = PlayerWorld::Ground(-5, 50, c.top, 0.01f);
    Jump();  // from 30 up to 39, then down by 9 in 0.4 s and 300 in 0.5 s
    bool landed = false;
    for (int i = 0; i < 600 && !landed; ++i) {
      // The case's frame length applies only below 30, so the rise plays at the normal step. A
      // fall of 300 in 0.5 s averages 10 units per 1/60 s frame and 150 per 0.25 s frame, against
      // a thickness of 0.01, so a look at the frame's end alone would miss the ground.
      Game().StepDelta(Pos().y < 30 ? c.frameSeconds : kStep);
      landed = player->IsGrounded();
    }
    ASSERT_TRUE(landed) << c.top;
    EXPECT_FLOAT_EQ(Pos().y, c.top) << "snapped to the ground's top, frame of " << c.frameSeconds;
    World().DestroyImmediate(&Player());
    World().DestroyImmediate(ground);
  }
}

TEST_F(Ground, RisingThroughAPlatformIsIgnoredAndFallingOntoItLands) {
  PlayerWorld::Ground(-5, 50, 0);
  PlayerWorld::Ground(-5, 50, 4, 0.05f);
  MakePlayer();
  Jump();
  float top = 0;
  ASSERT_TRUE(StepUntil([&] {
    top = std::max(top, Pos().y);
    return player->IsGrounded();
  }));
  EXPECT_NEAR(top, 9, 1e-3f) << "the platform did not stop the rise";
  EXPECT_FLOAT_EQ(Pos().y, 4);
}

TEST_F(Ground, TheSweptSquareFollowsTheProbesXScale) {
  struct Case {
    float probeScale, landedAt;
  } cases[] = {{1, 0}, {2, -3}};
  // Half width 1 ends at z = 1, short of 1.35; half width 2 reaches past it.
  for (const Case& c : cases) {
    MakePlayer({0, 0, 0});
    Probe().SetLocalScale({c.probeScale, 1, c.probeScale});
    // A strip beside the path: 1.35 .. 1.85 off the blob's line.
    mb::GameObject* strip = PlayerWorld::Ground(-5, 50, -3, 0.01f, 0.5f, 1.6f);
    Jump();
    ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); })) << c.probeScale;
    EXPECT_FLOAT_EQ(Pos().y, c.landedAt) << (c.landedAt == 0 ? "missed the strip: below -10 it lands and is put at 0"
                                                             : "a square of side 4 reaches the strip");
    World().DestroyImmediate(&Player());
    World().DestroyImmediate(strip);
  }
}

TEST_F(Ground, WalkingOffAnEdgeFallsAndRidesAPlatformItLandsOn) {
  PlayerWorld::Ground(-5, 1, 3);
  mb::GameObject* step = PlayerWorld::Ground(1, 50, 1);
  MakePlayer({0, 3, 0});
  player->speed = 4;
  player->Walk(true);
  ASSERT_TRUE(StepUntil([&] { return !player->IsGrounded(); }));
  EXPECT_GT(Pos().x, 1.5f) << "the contact volume left the ledge";
  ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }));
  EXPECT_FLOAT_EQ(Pos().y, 1);
  EXPECT_EQ(player->Ground(), step);
  for (float height : {2.0f, 2.5f}) {
    // The segment runs from 1 to 50, so 25.5 is its middle and only its height changes.
    step->GetTransform().SetPosition({25.5f, height, 0});
    Step();
    EXPECT_FLOAT_EQ(Pos().y, height) << "grounded above 0, the blob follows its ground's height";
  }
}

TEST_F(Ground, TheProbeRemembersWhereItWasAtTheEndOfEveryFrame) {
  MakePlayer({3, 2, 0});
  auto* probe = Probe().GetGameObject().GetComponent<mallowby::RayCollider>();
  EXPECT_TRUE(Near(probe->LastPos(), {3, 3, 0}, 1e-6f));
}

}  // namespace
}  // namespace mbtest
