// Box queries: the swept box that finds ground however fast the probe falls, and the overlap test.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "tests/engine/physics/PhysicsTestKit.h"

using mbtest::PhysicsTest;

namespace {

class Queries : public PhysicsTest {
 protected:
  static constexpr int kGround = 4;
  static constexpr uint32_t kGroundMask = 1u << kGround;
  // Thin ground as the courses build it: a trigger box with its top at `top`.
  mb::GameObject* Ground(const std::string& name, mb::Vec3 top, mb::Vec3 size) {
    return Box(name, {{top.x, top.y - size.y * 0.5f, top.z}, size, true, kGround});
  }
};

}  // namespace

TEST_F(Queries, AFlatSweepFindsThinGroundAtAnyFallSpeed) {
  // The long leg of a fall covers 300 units in 0.5 s: 10 units a frame at 60 fps. Whatever the
  // phase of the frames against the ground, the frame whose path reaches the top reports it first.
  const float thicknesses[] = {0.0f, 0.01f, 1.0f};
  const float tops[] = {0.0f, -3.3f, -157.25f, -299.99f, 5.0f};
  for (float thickness : thicknesses)
    for (float top : tops) {
      mb::GameObject* ground = Ground("Ground", {100, top, 0}, {6, thickness, 6});
      mb::Vec3 last{103.5f, 10, 0};  // only the square's edge is over the ground (x up to 103)
      const int expectedFrame = static_cast<int>(std::ceil((10 - top) / 10));
      int firstReport = 0;
      for (int frame = 1; frame <= 32 && !firstReport; ++frame) {
        mb::Vec3 now{last.x + 0.01f, 10 - 10.0f * static_cast<float>(frame), 0};
        mb::Vec3 path = now - last;
        mb::BoxHit hit;
        if (physics.BoxCast(last, {1, 0, 1}, path, path.Length(), kGroundMask, hit)) {
          firstReport = frame;
          EXPECT_EQ(hit.collider, ColliderOf(ground));
          EXPECT_NEAR(hit.point.y, top, 1e-3f);
          EXPECT_EQ(hit.normal, (mb::Vec3{0, 1, 0}));
          EXPECT_NEAR(last.y + path.y * hit.distance / path.Length(), top, 1e-3f);
        }
        last = now;
      }
      EXPECT_EQ(firstReport, expectedFrame) << "thickness " << thickness << " top " << top;
      world.DestroyImmediate(ground);
    }
}

TEST_F(Queries, TheSweepReportsTheNearestColliderOnTheMaskedLayers) {
  mb::GameObject* low = Ground("Low", {0, -20, 0}, {4, 0, 4});
  mb::GameObject* high = Ground("High", {0, -5, 0}, {4, 0.5f, 4});
  Box("Blob", {{0, -2, 0}, {1, 1, 1}, true, 5});    // nearer, wrong layer
  Box("Solid", {{0, -1, 0}, {1, 1, 1}, false, 0});  // nearer, wrong layer, not a trigger
  mb::BoxHit hit;
  ASSERT_TRUE(physics.BoxCast({0, 0, 0}, {1, 0, 1}, {0, -1, 0}, 100, kGroundMask, hit));
  EXPECT_EQ(hit.collider, ColliderOf(high));
  EXPECT_FLOAT_EQ(hit.distance, 5);
  ASSERT_TRUE(physics.BoxCast({0, 0, 0}, {1, 0, 1}, {0, -1, 0}, 100, kGroundMask | 1u, hit));
  EXPECT_EQ(hit.collider, ColliderOf(world.FindByPath("Solid")));  // solid colliders are found too
  EXPECT_FLOAT_EQ(hit.distance, 0.5f);
  // Too short, pointing away, or after the high ground went inactive.
  EXPECT_FALSE(physics.BoxCast({0, 0, 0}, {1, 0, 1}, {0, -1, 0}, 4.9f, kGroundMask, hit));
  EXPECT_FALSE(physics.BoxCast({0, 0, 0}, {1, 0, 1}, {0, 1, 0}, 100, kGroundMask, hit));
  EXPECT_EQ(hit.collider, nullptr);
  high->SetActive(false);
  ASSERT_TRUE(physics.BoxCast({0, 0, 0}, {1, 0, 1}, {0, -3, 0}, 100, kGroundMask, hit));  // unnormalised
  EXPECT_EQ(hit.collider, ColliderOf(low));
  EXPECT_FLOAT_EQ(hit.distance, 20);
  ASSERT_TRUE(physics.BoxCast({0, 0, 0}, {1, 0, 1}, {0, -1, 0}, INFINITY, kGroundMask, hit));
  EXPECT_EQ(hit.collider, ColliderOf(low));
}

TEST_F(Queries, TheSquareWidthDecidesWhetherAnEdgeIsCaught) {
  Ground("Ground", {0, 0, 0}, {4, 0, 4});  // x from -2 to 2
  struct Case {
    float x, halfWidth;
    bool hits;
  };
  for (Case c : {Case{2.5f, 0.5f, true}, Case{2.6f, 0.5f, false}, Case{2.6f, 1.0f, true}, Case{3.9f, 2.0f, true},
                 Case{-4.1f, 2.0f, false}}) {
    mb::BoxHit hit;
    EXPECT_EQ(physics.BoxCast({c.x, 1, 0}, {c.halfWidth, 0, c.halfWidth}, {0, -1, 0}, 2, kGroundMask, hit), c.hits)
        << c.x << " " << c.halfWidth;
  }
}

TEST_F(Queries, ABoxThatStartsInsideOrDoesNotMoveHitsAtDistanceZero) {
  mb::GameObject* block = Ground("Block", {0, 0, 0}, {4, 2, 4});
  mb::BoxHit hit;
  ASSERT_TRUE(physics.BoxCast({0, -1, 0}, {1, 0, 1}, {0, -1, 0}, 10, kGroundMask, hit));
  EXPECT_EQ(hit.collider, ColliderOf(block));
  EXPECT_EQ(hit.distance, 0);
  EXPECT_EQ(hit.normal, (mb::Vec3{0, 1, 0}));
  ASSERT_TRUE(physics.BoxCast({0, 0, 0}, {1, 0, 1}, {0, 0, 0}, 10, kGroundMask, hit));  // touching the top
  EXPECT_EQ(hit.distance, 0);
  EXPECT_FALSE(physics.BoxCast({0, 0.5f, 0}, {1, 0, 1}, {0, -1, 0}, 0, kGroundMask, hit));
}

TEST_F(Queries, QueriesSeeTransformsAsTheyAreNowAndFollowParentsAndRotation) {
  mb::GameObject* step = world.CreateGameObject("Step");
  mb::GameObject* top = world.CreateGameObject("Top", &step->GetTransform());
  top->SetLayer(kGround);
  auto* box = top->AddComponent<mb::BoxCollider>();
  box->SetSize({10, 0, 1});
  mb::BoxHit hit;
  EXPECT_TRUE(physics.BoxCast({4, 1, 0}, {0.1f, 0, 0.1f}, {0, -1, 0}, 2, kGroundMask, hit));
  step->GetTransform().SetPosition({0, 5, 0});  // moved this frame, before any physics stage
  EXPECT_FALSE(physics.BoxCast({4, 1, 0}, {0.1f, 0, 0.1f}, {0, -1, 0}, 2, kGroundMask, hit));
  EXPECT_TRUE(physics.BoxCast({4, 6, 0}, {0.1f, 0, 0.1f}, {0, -1, 0}, 2, kGroundMask, hit));
  step->GetTransform().SetEulerAngles({0, 90, 0});  // the long side now runs along z
  EXPECT_FALSE(physics.BoxCast({4, 6, 0}, {0.1f, 0, 0.1f}, {0, -1, 0}, 2, kGroundMask, hit));
  EXPECT_TRUE(physics.BoxCast({0, 6, -4}, {0.1f, 0, 0.1f}, {0, -1, 0}, 2, kGroundMask, hit));
  step->GetTransform().SetEulerAngles({0, 45, 0});  // enclosed by its axis-aligned bounds
  mb::Bounds b = box->WorldBounds();
  float half = (5 + 0.5f) * std::sqrt(0.5f);
  EXPECT_NEAR(b.max.x, half, 1e-4f);
  EXPECT_NEAR(b.min.z, -half, 1e-4f);
}

TEST_F(Queries, OverlapFindsEveryVolumeOnTheMaskedLayersIncludingTouchingOnes) {
  Ground("G", {0, 0, 0}, {2, 1, 2});
  Box("Blob", {{1.5f, 0.5f, 0}, {1, 1, 1}, true, 5});  // touches the query box's face
  Box("Far", {{10, 0, 0}, {1, 1, 1}, true, 5});
  std::vector<mb::Collider*> found;
  EXPECT_EQ(physics.OverlapBox({0, 0, 0}, {1, 1, 1}, kGroundMask | (1u << 5), found), 2u);
  EXPECT_EQ(physics.OverlapBox({0, 0, 0}, {1, 1, 1}, 1u << 5, found), 1u);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[2]->GetGameObject().Name(), "Blob");
}

TEST_F(Queries, NonFiniteInputHitsNothingAndIsReportedOnce) {
  Ground("G", {0, 0, 0}, {2, 1, 2});
  mb::BoxHit hit;
  std::vector<mb::Collider*> found;
  EXPECT_FALSE(physics.BoxCast({NAN, 0, 0}, {1, 0, 1}, {0, -1, 0}, 10, kGroundMask, hit));
  EXPECT_FALSE(physics.BoxCast({0, 1, 0}, {INFINITY, 0, 1}, {0, -1, 0}, 10, kGroundMask, hit));
  EXPECT_FALSE(physics.BoxCast({0, 1, 0}, {1, 0, 1}, {0, -1, 0}, NAN, kGroundMask, hit));
  EXPECT_FALSE(physics.BoxCast({0, 1, 0}, {1, 0, 1}, {0, -1, 0}, -1, kGroundMask, hit));
  EXPECT_EQ(physics.OverlapBox({0, 0, NAN}, {1, 1, 1}, kGroundMask, found), 0u);
  EXPECT_EQ(Errors(), 1u);
}

TEST_F(Queries, ACollierWithNonFiniteBoundsIsReportedOnceAndTakesPartInNothingUntilFixed) {
  mb::GameObject* a = Box("A", {});
  Box("B", {{0.5f, 0, 0}});
  Frame();
  Heard();
  ColliderOf(a)->SetSize({NAN, 1, 1});
  Frame();
  Frame();
  EXPECT_EQ(Heard(), "");  // gone silently
  EXPECT_EQ(physics.ContactCount(), 0u);
  std::vector<mb::Collider*> found;
  EXPECT_EQ(physics.OverlapBox({0, 0, 0}, {5, 5, 5}, ~0u, found), 1u);
  EXPECT_EQ(Errors(), 1u);
  ColliderOf(a)->SetSize({1, 1, 1});
  Frame();
  EXPECT_EQ(Heard(), "A enter B, B enter A");
}
