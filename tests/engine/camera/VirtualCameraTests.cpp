// Virtual cameras: their pose from follow and look-at targets, which one is live, scene-file fields,
// and the main-camera lookup.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/CameraRig.h"
#include "engine/core/Assets.h"
#include "engine/core/Serialization.h"
#include "tests/engine/camera/CameraTestKit.h"

namespace {

using mbtest::Near;

class VirtualCameras : public mbtest::CameraWorldTest {};

// Position and rotation fall back separately: without a follow target the camera keeps its own
// position, and without a usable look-at direction it keeps its own rotation.
TEST_F(VirtualCameras, PoseComesFromTheTargetsOrFallsBackToTheOwnTransform) {
  mb::GameObject* blob = world.CreateGameObject("Blob");
  blob->GetTransform().SetPosition({10, 1, 0});
  const mb::Quat own = mb::Quat::Euler(0, 30, 0);
  mb::VirtualCamera* v = MakeVirtual("VCam", 10, {1, 2, 3}, own, 45);
  // With the blob at (10, 1, 0) this offset puts a following camera at (10, 5, -8), the position
  // the follow rows expect.
  v->followOffset = {0, 4, -8};

  // The look-at only row aims from (1, 2, 3) to (1, 2, 13), straight along +z, which is the
  // identity rotation. With both targets the camera aims from (10, 5, -8) to (10, 1, 0), direction
  // (0, -4, 8), so the rotation must be worked out from the followed position and not from the own
  // one. In the last row camera and target coincide, which leaves no direction to look along, and
  // the own rotation stays.
  struct Case {
    const char* name;
    bool follow, lookAt;
    mb::Vec3 lookAtPosition;
    mb::Vec3 position;
    mb::Quat rotation;
  } cases[] = {
      {"no targets", false, false, {}, {1, 2, 3}, own},
      {"follow only keeps the own rotation", true, false, {}, {10, 5, -8}, own},
      {"look-at only stands at the own position", false, true, {1, 2, 13}, {1, 2, 3}, mb::Quat::Identity()},
      {"follow and look-at", true, true, {10, 1, 0}, {10, 5, -8}, mb::Quat::LookRotation({0, -4, 8})},
      {"look-at target on the position itself", true, true, {10, 5, -8}, {10, 5, -8}, own},
  };
  mb::GameObject* lookAt = world.CreateGameObject("LookAt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookAt->GetTransform().SetPosition(c.lookAtPosition);
    // Both targets are written for each row, null included, so that no row inherits a target from
    // the one before.
    v->followTarget = c.follow ? blob : nullptr;
    v->lookAtTarget = c.lookAt ? lookAt : nullptr;
    mb::CameraPose pose = v->Pose();
    EXPECT_TRUE(Near(pose.position, c.position));
    EXPECT_TRUE(Near(pose.rotation, c.rotation));
    EXPECT_FLOAT_EQ(pose.fieldOfView, 45);
  }
}

TEST_F(VirtualCameras, FollowOffsetIsInWorldSpaceAndADestroyedTargetFallsBack) {
  mb::GameObject* blob = world.CreateGameObject("Blob");
  blob->GetTransform().SetPosition({5, 0, 0});
  blob->GetTransform().SetRotation(mb::Quat::Euler(0, 90, 0));  // a turned target does not turn the offset
  mb::VirtualCamera* v = MakeVirtual("VCam", 10, {-1, -1, -1});
  v->followTarget = blob;
  v->followOffset = {0, 3, -6};
  // This is (5, 0, 0) plus (0, 3, -6). An offset turned by the blob's 90 degrees would carry the
  // -6 from z into x.
  EXPECT_TRUE(Near(v->Pose().position, {5, 3, -6}));
  world.Destroy(blob);
  // Destroy only queues the object; the frame removes it, and from then on the target handle reads
  // as absent.
  Frames(1);
  EXPECT_TRUE(Near(v->Pose().position, {-1, -1, -1}));
}

TEST_F(VirtualCameras, LiveIsTheHighestPriorityAndTiesGoToTheLatestEnabled) {
  mb::CameraRig& rig = mb::CameraRig::Of(world);
  EXPECT_EQ(rig.LiveCamera(), nullptr);
  mb::VirtualCamera* low = MakeVirtual("Low", 100, {});
  mb::VirtualCamera* first = MakeVirtual("First", 200, {});
  mb::VirtualCamera* second = MakeVirtual("Second", 200, {});
  EXPECT_EQ(rig.LiveCamera(), second);

  first->SetEnabled(false);
  first->SetEnabled(true);  // enabled again: now the latest of the two
  EXPECT_EQ(rig.LiveCamera(), first);

  first->GetGameObject().SetActive(false);  // an inactive object is not a candidate
  EXPECT_EQ(rig.LiveCamera(), second);

  second->SetEnabled(false);
  EXPECT_EQ(rig.LiveCamera(), low);
  low->priority = 300;  // read at every query: a priority change switches cameras
  // First competes again with its 200 but loses to the 300 that Low has now.
  first->GetGameObject().SetActive(true);
  EXPECT_EQ(rig.LiveCamera(), low);

  world.Destroy(&low->GetGameObject());
  Frames(1);
  EXPECT_EQ(rig.LiveCamera(), first);
  // Second is still disabled and Low is gone, so the count covers First alone.
  EXPECT_EQ(rig.VirtualCameraCount(), 1u);
}

TEST_F(VirtualCameras, SceneFilesSetEveryFieldAndResolveTargetsByPath) {
  // The two targets are different objects, so mixed-up fields would show. Their paths start below
  // the prefab's root, which is why they do not begin with "Rig".
  world.Assets().AddPrefabText("Rig", R"({
    "name": "Rig",
    "children": [
      {"name": "Player", "transform": {"position": [2, 0, 0]}},
      {"name": "Head", "transform": {"position": [2, 1, 0]}},
      {"name": "VCam", "components": [{"type": "VirtualCamera", "followTarget": "Player", "lookAtTarget": "Head",
        "followOffset": [0, 4, -8], "fieldOfView": 40, "priority": 200, "blendTime": 0.5}]}
    ]
  })");
  mb::GameObject* root = world.Instantiate(world.LoadPrefab("Rig"));
  ASSERT_NE(root, nullptr);
  auto* v = root->Find("VCam")->GetComponent<mb::VirtualCamera>();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->followTarget.Get(), root->Find("Player"));
  EXPECT_EQ(v->lookAtTarget.Get(), root->Find("Head"));
  EXPECT_TRUE(Near(v->followOffset, {0, 4, -8}));
  EXPECT_FLOAT_EQ(v->fieldOfView, 40);
  EXPECT_EQ(v->priority, 200);
  EXPECT_FLOAT_EQ(v->blendTime, 0.5f);
  // Instantiating wakes the camera at once, so it is live before any frame has run.
  EXPECT_EQ(mb::CameraRig::Of(world).LiveCamera(), v);

  // One field of the wrong type rejects the whole instance, and the log names that field.
  world.Assets().AddPrefabText("Broken", R"({"name": "B", "components": [{"type": "VirtualCamera", "priority": "high"}]})");
  EXPECT_EQ(world.Instantiate(world.LoadPrefab("Broken")), nullptr);
  EXPECT_TRUE(log.Contains("priority"));
}

TEST_F(VirtualCameras, MainCameraIsTheEnabledOneTaggedMainCamera) {
  EXPECT_EQ(mb::Camera::Main(world), camera);
  mb::GameObject* other = world.CreateGameObject("Other");
  other->AddComponent<mb::Camera>();  // untagged: never the main camera
  camera->SetEnabled(false);
  // The tagged camera is disabled and the enabled one has no tag, so neither qualifies.
  EXPECT_EQ(mb::Camera::Main(world), nullptr);
  other->SetTag("MainCamera");
  EXPECT_EQ(mb::Camera::Main(world), other->GetComponent<mb::Camera>());
  camera->SetEnabled(true);  // the earliest enabled wins; re-enabling makes it the latest
  EXPECT_EQ(mb::Camera::Main(world), other->GetComponent<mb::Camera>());
  mb::World empty;
  EXPECT_EQ(mb::Camera::Main(empty), nullptr);
}

}  // namespace
