// Transforms: local and world placement, the world matrix, re-parenting with either placement kept.
#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace {

constexpr float kEps = 1e-4f;

void ExpectNear(mb::Vec3 a, mb::Vec3 b) {
  EXPECT_NEAR(a.x, b.x, kEps);
  EXPECT_NEAR(a.y, b.y, kEps);
  EXPECT_NEAR(a.z, b.z, kEps);
}
void ExpectSameRotation(mb::Quat a, mb::Quat b) { EXPECT_NEAR(mb::Angle(a, b), 0.0f, 0.05f); }

struct Transforms : ::testing::Test {
  mb::World world;
  mb::Transform& Make(const char* name, mb::Transform* parent = nullptr) {
    return world.CreateGameObject(name, parent)->GetTransform();
  }
};

TEST_F(Transforms, WorldPlacementComposesParentScaleRotationAndPosition) {
  mb::Transform& parent = Make("Parent");
  parent.SetLocal({10, 0, 0}, mb::Quat::Euler(0, 90, 0), {2, 2, 2});
  mb::Transform& child = Make("Child", &parent);
  child.SetLocalPosition({0, 0, 1});  // one unit forward of the parent
  // Yaw 90 turns +z into +x (left-handed, y up); scale 2 doubles the offset.
  ExpectNear(child.Position(), {12, 0, 0});
  ExpectNear(child.Forward(), {1, 0, 0});
  ExpectNear(child.LossyScale(), {2, 2, 2});
  ExpectNear(child.TransformPoint({0, 0, 1}), {14, 0, 0});
  ExpectNear(child.InverseTransformPoint({14, 0, 0}), {0, 0, 1});
  ExpectNear(child.LocalToWorld().Translation(), {12, 0, 0});

  child.SetPosition({10, 5, 0});
  ExpectNear(child.LocalPosition(), {0, 2.5f, 0});
  child.SetRotation(mb::Quat::Identity());
  ExpectSameRotation(child.LocalRotation(), mb::Quat::Euler(0, -90, 0));
}

TEST_F(Transforms, EulerAnglesApplyZThenXThenY) {
  mb::Transform& t = Make("T");
  t.SetLocalEulerAngles({90, 90, 0});
  // x 90 tips forward down to -y; y 90 leaves -y alone. Right turns from +x to -z.
  ExpectNear(t.Forward(), {0, -1, 0});
  ExpectNear(t.Right(), {0, 0, -1});
  t.SetLocalEulerAngles({0, 0, 90});
  ExpectNear(t.Up(), {-1, 0, 0});
  ExpectNear(t.LocalEulerAngles(), {0, 0, 90});
}

TEST_F(Transforms, MovingAParentMovesTheWholeSubtreeAndBumpsWorldVersions) {
  mb::Transform& root = Make("Root");
  mb::Transform& mid = Make("Mid", &root);
  mb::Transform& leaf = Make("Leaf", &mid);
  leaf.SetLocalPosition({0, 1, 0});
  ExpectNear(leaf.Position(), {0, 1, 0});
  uint32_t leafVersion = leaf.WorldVersion();
  uint32_t rootVersion = root.WorldVersion();
  EXPECT_EQ(leaf.WorldVersion(), leafVersion);  // reading does not count as a change
  root.SetLocalPosition({5, 0, 0});
  ExpectNear(leaf.Position(), {5, 1, 0});
  EXPECT_GT(leaf.WorldVersion(), leafVersion);
  // A second move after only the leaf was read must still reach the leaf.
  root.SetLocalPosition({7, 0, 0});
  ExpectNear(mid.Position(), {7, 0, 0});
  root.SetLocalPosition({9, 0, 0});
  ExpectNear(leaf.Position(), {9, 1, 0});
  EXPECT_GT(root.WorldVersion(), rootVersion);
}

TEST_F(Transforms, SetParentKeepsWorldOrLocalPlacement) {
  mb::Transform& anchor = Make("Anchor");
  anchor.SetLocal({0, 0, 10}, mb::Quat::Euler(0, 180, 0), {2, 1, 1});
  mb::Transform& kept = Make("Kept");
  kept.SetLocal({1, 2, 3}, mb::Quat::Euler(0, 30, 0), {4, 4, 4});
  kept.SetParent(&anchor, true);
  ExpectNear(kept.Position(), {1, 2, 3});
  ExpectSameRotation(kept.Rotation(), mb::Quat::Euler(0, 30, 0));
  ExpectNear(kept.LossyScale(), {4, 4, 4});
  ExpectNear(kept.LocalScale(), {2, 4, 4});

  mb::Transform& local = Make("Local");
  local.SetLocalPosition({1, 0, 0});
  local.SetParent(&anchor, false);
  ExpectNear(local.LocalPosition(), {1, 0, 0});
  ExpectNear(local.Position(), {-2, 0, 10});

  // Back to the root keeping the world placement; the object becomes a root of the same scene.
  mb::Scene* scene = anchor.GetGameObject().GetScene();
  kept.SetParent(nullptr, true);
  ExpectNear(kept.LocalPosition(), {1, 2, 3});
  EXPECT_EQ(kept.Parent(), nullptr);
  EXPECT_EQ(anchor.ChildCount(), 1u);
  const auto& roots = scene->RootObjects();
  EXPECT_NE(std::find(roots.begin(), roots.end(), &kept.GetGameObject()), roots.end());
}

TEST_F(Transforms, ReparentingUnderAnInactiveParentDeactivatesTheChild) {
  mb::Transform& hidden = Make("Hidden");
  hidden.GetGameObject().SetActive(false);
  mb::Transform& t = Make("T");
  t.SetParent(&hidden);
  EXPECT_FALSE(t.GetGameObject().ActiveInHierarchy());
  t.SetParent(nullptr);
  EXPECT_TRUE(t.GetGameObject().ActiveInHierarchy());
  EXPECT_TRUE(t.IsChildOf(t));
  EXPECT_FALSE(hidden.IsChildOf(t));
}

}  // namespace
