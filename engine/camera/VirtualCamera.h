// A virtual camera: a pose the main camera can take. It follows a target at a world-space offset,
// looks at another target, and carries a field of view and a priority; the CameraBrain on the main
// camera shows the live one (the highest priority) and blends between them when that changes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace mb {

class GameObject;

// What a camera shows: where it stands, where it looks and how wide.
struct CameraPose {
  Vec3 position{};
  Quat rotation{};
  float fieldOfView = 60;
};

class VirtualCamera final : public Component {
 public:
  static void Describe(TypeBuilder<VirtualCamera>& t);  // the scene-file fields

  // Position = the target's world position + followOffset; without a target, this object's position.
  Ref<GameObject> followTarget;
  // Rotation = looking from the position at the target's world position (world up kept up); without a
  // target, or when the target sits on the position itself, this object's rotation.
  Ref<GameObject> lookAtTarget;
  Vec3 followOffset{};  // world space, not turned with the target
  float fieldOfView = 60;  // vertical, degrees
  // The live camera is the highest priority; read every frame, so changing it switches cameras.
  int priority = 10;
  // Seconds of the blend into this camera when it becomes live; negative uses the brain's
  // defaultBlend, 0 cuts.
  float blendTime = -1;

  // The pose from the targets' positions as they are now.
  CameraPose Pose() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace mb
