// Camera projection, screen conversions and the main-camera lookup.
#include "engine/camera/Camera.h"

#include <cmath>

#include "engine/camera/CameraRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"

namespace mb {

MB_REGISTER_COMPONENT(Camera, [](TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClip", &Camera::nearClip);
  t.Field("farClip", &Camera::farClip);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("depth", &Camera::depth);
});

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  return Mat4::View(t.Position(), t.Rotation());
}

Mat4 Camera::ProjectionMatrix(float aspect) const { return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip); }

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screen) const {
  Vec3 view = ViewMatrix().MultiplyPoint(world);
  Vec4 clip = ProjectionMatrix(screen.x / screen.y).Multiply({view.x, view.y, view.z, 1});
  if (std::fabs(clip.w) < 1e-6f) return {0, 0, view.z};
  float nx = clip.x / clip.w, ny = clip.y / clip.w;
  return {(nx * 0.5f + 0.5f) * screen.x, (ny * 0.5f + 0.5f) * screen.y, view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s, float distance, Vec2 screen) const {
  float aspect = screen.x / screen.y;
  float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  float nx = (s.x / screen.x) * 2 - 1, ny = (s.y / screen.y) * 2 - 1;
  Vec3 local{nx * tanHalf * aspect * distance, ny * tanHalf * distance, distance};
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * local;
}

Camera* Camera::Main(World& world) {
  CameraRig* rig = CameraRig::Find(world);
  return rig ? rig->MainCamera() : nullptr;
}

void Camera::OnEnable() { CameraRig::Of(GetWorld()).Add(*this); }

void Camera::OnDisable() {
  if (CameraRig* rig = CameraRig::Find(GetWorld())) rig->Remove(*this);
}

}  // namespace mb
