// Easing curves: exact end points, mirror relations between In, Out and InOut, overshoot where
// the curve is meant to overshoot.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/tween/Ease.h"

namespace {

using mb::Ease;

// Families in the order of the enum: In, Out, InOut for each.
constexpr Ease kFamilies[][3] = {
    {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},       {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
    {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},    {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
    {Ease::InSine, Ease::OutSine, Ease::InOutSine},       {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
    {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},       {Ease::InBack, Ease::OutBack, Ease::InOutBack},
    {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce}, {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic},
};

// Samples the easing curves and checks properties they share, then a few values worked by hand.
// Input outside 0 to 1 is clamped, and the end points are compared exactly, so a finished tween
// lands on its target without a rounding error. Running up to Ease::Count takes in a newly added
// curve here by itself, whereas the family table above has to be extended by hand.
TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
  for (int i = 0; i < static_cast<int>(Ease::Count); ++i) {
    auto e = static_cast<Ease>(i);
    EXPECT_EQ(mb::EaseValue(e, 0), 0.0f) << mb::EaseName(e);
    EXPECT_EQ(mb::EaseValue(e, 1), 1.0f) << mb::EaseName(e);
    EXPECT_EQ(mb::EaseValue(e, -0.5f), 0.0f) << mb::EaseName(e);
    EXPECT_EQ(mb::EaseValue(e, 1.5f), 1.0f) << mb::EaseName(e);
  }
}

TEST(Ease, InOutIsPointSymmetricAndInMirrorsOut) {
  for (const auto& f : kFamilies) {
    // The ends are left out because they are checked exactly elsewhere.
    for (int k = 1; k < 20; ++k) {
      float t = k / 20.0f;
      // For the cubic at 0.25 this is 0.0625 + 0.9375.
      EXPECT_NEAR(mb::EaseValue(f[2], t) + mb::EaseValue(f[2], 1 - t), 1.0f, 1e-5f) << mb::EaseName(f[2]) << " " << t;
      EXPECT_NEAR(mb::EaseValue(f[0], t), 1 - mb::EaseValue(f[1], 1 - t), 1e-5f) << mb::EaseName(f[0]) << " " << t;
    }
    EXPECT_NEAR(mb::EaseValue(f[2], 0.5f), 0.5f, 1e-5f) << mb::EaseName(f[2]);
  }
}

TEST(Ease, KnownValuesOfTheCurvesTheGameNames) {
  EXPECT_FLOAT_EQ(mb::EaseValue(Ease::Linear, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(mb::EaseValue(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_FLOAT_EQ(mb::EaseValue(Ease::InCubic, 0.5f), 0.125f);
  EXPECT_FLOAT_EQ(mb::EaseValue(Ease::OutCubic, 0.5f), 0.875f);
  // The first half of the curve is 4t³: 4 * 0.015625 = 0.0625.
  EXPECT_FLOAT_EQ(mb::EaseValue(Ease::InOutCubic, 0.25f), 0.0625f);
  // 1 - 2^(-10t), which at 0.5 is 1 - 2^-5.
  EXPECT_NEAR(mb::EaseValue(Ease::OutExpo, 0.5f), 1 - 1 / 32.0f, 1e-6f);
  EXPECT_EQ(mb::kDefaultEase, Ease::OutQuad);
}

TEST(Ease, BackAndElasticOvershootBounceStaysInside) {
  // Starting from 0 loses nothing, since the curves pass through 0 at the start; bounceMin stays
  // at 0 unless a sample goes below it.
  float backMax = 0, backMin = 0, elasticMax = 0, bounceMin = 0, bounceMax = 0;
  for (int k = 0; k <= 1000; ++k) {
    float t = k / 1000.0f;
    backMax = std::max(backMax, mb::EaseValue(Ease::OutBack, t));
    backMin = std::min(backMin, mb::EaseValue(Ease::InBack, t));
    elasticMax = std::max(elasticMax, mb::EaseValue(Ease::OutElastic, t));
    bounceMin = std::min(bounceMin, mb::EaseValue(Ease::OutBounce, t));
    bounceMax = std::max(bounceMax, mb::EaseValue(Ease::OutBounce, t));
  }
  // The 1.70158 overshoot gives the classic 10% swing.
  EXPECT_NEAR(backMax, 1.1f, 0.002f);
  // InBack is OutBack mirrored, so its dip below 0 is as deep as the other's rise above 1.
  EXPECT_NEAR(backMin, -0.1f, 0.002f);
  EXPECT_GT(elasticMax, 1.0f);
  EXPECT_GE(bounceMin, 0.0f);
  EXPECT_LE(bounceMax, 1.0f);
}

}  // namespace
