// Virtual camera pose and registration with the world's rig.
#include "engine/camera/VirtualCamera.h"

#include "engine/camera/CameraRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"

namespace mb {

// Works out the pose a virtual camera asks for and keeps it in the world's rig while enabled. Pose
// stores nothing and reads the targets on each call, so the caller sees their latest positions.
void VirtualCamera::Describe(TypeBuilder<VirtualCamera>& t) {
  t.Field("followTarget", &VirtualCamera::followTarget);
  t.Field("lookAtTarget", &VirtualCamera::lookAtTarget);
  t.Field("followOffset", &VirtualCamera::followOffset);
  t.Field("fieldOfView", &VirtualCamera::fieldOfView);
  t.Field("priority", &VirtualCamera::priority);
  t.Field("blendTime", &VirtualCamera::blendTime);
}

CameraPose VirtualCamera::Pose() const {
  const Transform& own = GetTransform();
  CameraPose pose;
  pose.fieldOfView = fieldOfView;
  GameObject* follow = followTarget.Get();
  // The offset is added along world axes and does not turn with the target: (2, 0, 5) plus (0, 3,
  // -4) gives (2, 3, 1). The look direction below starts from this final position.
  pose.position = follow ? follow->GetTransform().Position() + followOffset : own.Position();
  pose.rotation = own.Rotation();
  if (GameObject* look = lookAtTarget.Get()) {
    Vec3 toTarget = look->GetTransform().Position() - pose.position;
    // Closer than this the direction is noise; this object's rotation stands instead.
    if (toTarget.SqrLength() > 1e-8f) pose.rotation = Quat::LookRotation(toTarget, Vec3::Up());
  }
  return pose;
}

void VirtualCamera::OnEnable() { CameraRig::Of(GetWorld()).Add(*this); }

void VirtualCamera::OnDisable() {
  if (CameraRig* rig = CameraRig::Find(GetWorld())) rig->Remove(*this);
}

}  // namespace mb
