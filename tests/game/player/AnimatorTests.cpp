// The squash-and-stretch recipes at their worked timings.
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/render/FaceSprite.h"
#include "game/gameplay/ToonAnimator.h"
#include "game/persistence/SaveData.h"
#include "tests/game/player/PlayerWorld.h"

namespace mbtest {
namespace {

using mallowby::ToonAnimator;
using Face = mb::FaceExpression;

// Drives a ToonAnimator one fixed frame at a time and compares the shape, height and face with
// values worked out for that moment. The parts move separately: the player's transform rises and
// falls, the wrapper squashes, stretches and turns, and the model below it wobbles when the size
// changes. That is why a squash and a growth can play together. A frame is a sixtieth of a second,
// so step counts in the tests are durations times 60, rounded up where needed. Loops destroy the
// player before building the next one.
class Animator : public PlayerWorld {
 protected:
  float Y() const { return Player().GetTransform().Position().y; }
  Face CurrentFace() const { return animator->faceRenderer->expression; }
  // Frames until the blob stops rising, with the top it reached.
  int FramesToTop(float& top) {
    top = Y();
    for (int frame = 1; frame < 200; ++frame) {
      Step();
      if (Y() <= top) return frame - 1;
      top = Y();
    }
    return -1;
  }
};

TEST(ToonAnimatorMath, ChargeAndJumpHeightFollowTheirFormulas) {
  // The rows fit 0.1 + 0.9 x squashTime / 0.25, with the ratio held between 0 and 1. Half the
  // duration gives 0.1 + 0.45 = 0.55, and a negative time gives the floor of 0.1.
  struct Case {
    float squashTime, charge;
  } cases[] = {{0, 0.1f}, {-1, 0.1f}, {0.125f, 0.55f}, {0.25f, 1}, {1, 1}};
  for (const Case& c : cases) EXPECT_NEAR(ToonAnimator::Charge(c.squashTime, 0.25f), c.charge, 1e-6f) << c.squashTime;
  EXPECT_NEAR(ToonAnimator::Charge(1, 0), 0.1f, 1e-6f) << "a zero squash duration must not divide by zero";
  EXPECT_EQ(ToonAnimator::MaxHeightFor(1, true), 12);
  // Without the flag the height is 2 x size + 7, which is 9 at size 1; at this size the flag adds
  // 3.
  EXPECT_EQ(ToonAnimator::MaxHeightFor(1, false), 9);
}

TEST_F(Animator, AFullJumpStretchesInAThirdOfItsRiseAndRisesForFourTenths) {
  MakeAnimator();
  animator->Jump(1);
  Step(8);  // 0.133 s
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {0.8f, 1.25f, 0.8f}));
  EXPECT_EQ(CurrentFace(), Face::Stretch);
  Step(16);  // 0.4 s
  EXPECT_NEAR(Y(), 10, 1e-3f);
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {1.2f, 0.7f, 1.2f}));
  Step();
  EXPECT_LT(Y(), 10) << "the top of the rise starts the fall";
  EXPECT_FLOAT_EQ(animator->FallPointY(), 10);
}

// Both results grow with the charge: the height is 10 x charge and the duration fits 0.12 + 0.28 x
// charge. A squash time of 0.125 gives a charge of 0.55, so 5.5 units in 0.274 s.
TEST_F(Animator, ARiseLastsAndReachesByTheCharge) {
  struct Case {
    float squashTime, height, seconds;
  } cases[] = {{1, 10, 0.4f}, {0, 1, 0.148f}, {0.125f, 5.5f, 0.274f}};
  for (const Case& c : cases) {
    MakeAnimator();
    animator->Jump(c.squashTime);
    float top = 0;
    const int frames = FramesToTop(top);
    EXPECT_NEAR(top, c.height, 1e-3f) << c.squashTime;
    // A rise ends on the first frame at or past its duration, so it may run up to one frame long.
    // For 0.148 s, or 8.88 frames, that is frame 9 at 0.15 s.
    EXPECT_GE(frames * kStep, c.seconds - 1e-4f) << c.squashTime;
    EXPECT_LT(frames * kStep, c.seconds + kStep + 1e-4f) << c.squashTime;
    World().DestroyImmediate(&Player());
  }
}

TEST_F(Animator, AFallSinksByTheJumpHeightThenThreeHundredAndStretchesWithoutTurn) {
  MakeAnimator({0, 5, 0});
  Wrapper().SetLocalEulerAngles({0, 90, 0});
  animator->Fall(false);
  Step();
  EXPECT_TRUE(Near(Wrapper().LocalEulerAngles(), {0, 0, 0}, 1e-3f)) << "the rotation resets at once";
  Step(23);  // 0.4 s
  EXPECT_NEAR(Y(), -5, 1e-3f);
  Step(6);  // 0.5 s
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {0.4667f, 1.6667f, 0.4667f}, 1e-3f));
  Step(24);  // 0.9 s
  // The second part is measured from where the fall began: 5 - 300 = -295, not 300 below the -5
  // reached at 0.4 s.
  EXPECT_NEAR(Y(), -295, 1e-2f);
  EXPECT_EQ(CurrentFace(), Face::Stretch);
}

TEST_F(Animator, AFallWhileSquashedKeepsTheShapeButSinksAndResetsTheTurn) {
  MakeAnimator({0, 5, 0});
  animator->Squash();
  Step(15);
  // The squash has to be complete here, or the unchanged shape checked below would prove nothing.
  ASSERT_TRUE(Near(Wrapper().LocalScale(), {2, 0.1f, 2}));
  Wrapper().SetLocalEulerAngles({0, 45, 0});
  // Passing true leaves the squashed shape alone, while the sinking and the reset of the rotation
  // still happen.
  animator->Fall(true);
  Step(10);
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {2, 0.1f, 2}));
  EXPECT_LT(Y(), 5);
  EXPECT_TRUE(Near(Wrapper().LocalEulerAngles(), {0, 0, 0}, 1e-3f));
}

TEST_F(Animator, ALandingSquashesByTheHeightFallenThenRecoversAndBobs) {
  // The squash depends on the height fallen. A fall from 10 reaches the full {2, 0.1, 2}; a fall
  // from 0 goes half as far from {1, 1, 1}, to {1.5, 0.55, 1.5}, and takes half the time. As
  // frames, 0.147 s is 8.8 and so 9, and 0.44 s is 26.4 and so 27.
  struct Case {
    float fallFrom;
    mb::Vec3 squashed;
    int squashFrames, recoverFrames;  // first frames at or past 0.147/0.073 s and 0.44/0.22 s
  } cases[] = {{10, {2, 0.1f, 2}, 9, 27}, {0, {1.5f, 0.55f, 1.5f}, 5, 14}};
  for (const Case& c : cases) {
    MakeAnimator({0, c.fallFrom, 0});
    // Fall notes the starting height, so it must come before the player is moved to 0; the landing
    // then sees a drop of `fallFrom`.
    animator->Fall(false);
    Player().GetTransform().SetPosition({0, 0, 0});
    animator->Land();
    // Stopping one frame early pins the face change to the exact frame in which the squash ends.
    Step(c.squashFrames - 1);
    EXPECT_EQ(CurrentFace(), Face::Stretch) << c.fallFrom;
    Step();
    EXPECT_TRUE(Near(Wrapper().LocalScale(), c.squashed)) << c.fallFrom;
    EXPECT_EQ(CurrentFace(), Face::Normal) << "the normal face returns after the squash";
    Step(c.recoverFrames - c.squashFrames);
    EXPECT_TRUE(Near(Wrapper().LocalScale(), {1, 1, 1})) << c.fallFrom;
    EXPECT_NEAR(Y(), 0, 1e-6f) << "the landing stopped the fall";
    Step(30);
    EXPECT_TRUE(Near(Wrapper().LocalScale(), {1.2f, 0.8f, 1.2f})) << "then the idle bob";
    World().DestroyImmediate(&Player());
  }
}

TEST_F(Animator, ASquashDuringTheLandingRecoveryStopsItAndNoBobFollows) {
  MakeAnimator();
  animator->Fall(false);
  animator->Land();
  // This landing has no height, so its squash ends at frame 5 and its recovery at frame 14; frame
  // 8 lies inside the recovery.
  Step(8);
  animator->Squash();
  // Long enough for the recovery and the idle bob to have shown themselves if either were still
  // running.
  Step(60);
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {2, 0.1f, 2}));
  EXPECT_EQ(CurrentFace(), Face::Squash);
}

TEST_F(Animator, ASquashFlattensFirstThenWidens) {
  MakeAnimator();
  animator->Squash();
  EXPECT_EQ(CurrentFace(), Face::Squash);
  EXPECT_TRUE(animator->IsSquashing());
  Step(8);  // 0.133 s: the height is done, the width is not
  EXPECT_NEAR(Wrapper().LocalScale().y, 0.1f, 1e-3f);
  EXPECT_LT(Wrapper().LocalScale().x, 1.99f);
  Step(7);
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {2, 0.1f, 2}));
}

TEST_F(Animator, ASpinFreezesARiseAndTurnsTenTimesASecond) {
  MakeAnimator();
  animator->Jump(1);
  Step(6);
  // Six frames into a rise of 24, so the blob is still moving when the spin begins.
  const float hover = Y();
  ASSERT_GT(hover, 0);
  animator->Spin(2);
  Step();
  // Ten turns a second is 3600 degrees a second, or 60 degrees in one frame.
  EXPECT_NEAR(Wrapper().LocalEulerAngles().y, 60, 0.5f);
  Step(11);
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {2, 0.1f, 2}));
  // This runs past both the 2 s given to Spin and the end of the interrupted rise. The animator
  // starts no fall of its own after a spin; the caller has to ask for one, as below.
  Step(150);
  EXPECT_FLOAT_EQ(Y(), hover) << "the rise and the fall it would have started never run";
  animator->Fall(false);
  Step(5);
  EXPECT_LT(Y(), hover);
}

TEST_F(Animator, GrowingSetsTheJumpHeightAndColliderAtOnceAndWobblesTheModel) {
  // The wobble first overshoots by a tenth of the target, so growing to 1 passes 1.1 and shrinking
  // to 2 passes 1.8, and settles within 15 frames. The maximum height is 2 x size + 7 without the
  // flag: 9, 11 and 7 for sizes 1, 2 and 0.
  struct Case {
    bool grow;
    int controllable;
    float size, firstStep, maxHeight;
    Face face;
  } cases[] = {{true, 0, 1, 1.1f, 9, Face::Squash}, {true, 1, 1, 1.1f, 12, Face::Squash},
               {false, 0, 2, 1.8f, 11, Face::Stretch}, {false, 0, 0, 0, 7, Face::Stretch}};
  for (const Case& c : cases) {
    mallowby::SaveData::SetInt("controllable_jumping", c.controllable);
    MakeAnimator();
    if (c.grow)
      animator->Bigger(c.size);
    else
      animator->Smaller(c.size);
    EXPECT_FLOAT_EQ(animator->MaxHeight(), c.maxHeight);
    auto* box = Wrapper().GetGameObject().GetComponent<mb::BoxCollider>();
    EXPECT_TRUE(Near(box->Size(), {c.size, c.size, c.size}, 1e-6f));
    // The centre sits at half the size, so the box grows upward and its bottom stays at the
    // wrapper's origin.
    EXPECT_TRUE(Near(box->Center(), {0, c.size / 2, 0}, 1e-6f));
    EXPECT_EQ(CurrentFace(), c.face);
    Step(3);
    EXPECT_NEAR(Model().LocalScale().x, c.firstStep, 1e-3f);
    Step(12);
    EXPECT_TRUE(Near(Model().LocalScale(), {c.size, c.size, c.size}, 1e-4f));
    EXPECT_EQ(CurrentFace(), Face::Normal);
    World().DestroyImmediate(&Player());
  }
}

TEST_F(Animator, ASecondGrowthReplacesTheFirstWobbleFromTheScaleReached) {
  MakeAnimator();
  animator->Bigger(2);
  Step(4);
  const float reached = Model().LocalScale().x;
  animator->Bigger(3);
  Step();
  EXPECT_GT(Model().LocalScale().x, reached) << "the second wobble heads for 3.3 from where the first was";
  // Fifteen frames after the second call the model rests at 3, so nothing of the first wobble is
  // still pulling it towards 2.
  Step(14);
  EXPECT_TRUE(Near(Model().LocalScale(), {3, 3, 3}, 1e-4f));
}

TEST_F(Animator, WithoutAFaceRendererOrWithADestroyedOneTheShapesStillPlay) {
  for (bool destroyFace : {false, true}) {
    MakeAnimator({0, 0, 0}, destroyFace);
    if (destroyFace) {
      World().Destroy(&Model().GetChild(0)->GetGameObject());
      // Destroy takes effect during a step, unlike DestroyImmediate, so the handle is checked
      // after one.
      Step();
      ASSERT_FALSE(animator->faceRenderer);
    }
    animator->Squash();
    animator->Bigger(2);
    Step(15);
    EXPECT_TRUE(Near(Wrapper().LocalScale(), {2, 0.1f, 2})) << destroyFace;
    EXPECT_TRUE(Near(Model().LocalScale(), {2, 2, 2}, 1e-4f)) << destroyFace;
    World().DestroyImmediate(&Player());
  }
}

}  // namespace
}  // namespace mbtest
