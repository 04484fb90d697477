// Camera projection, screen conversions, layer masks and the main-camera lookup.
#include "engine/camera/Camera.h"

#include <cmath>

#include "engine/camera/CameraRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"

namespace mb {

// Reads a camera's scene fields, converts between world points and screen pixels, and keeps the
// camera listed in the world's CameraRig while it is enabled. A scene's cullingMask first lands in
// _sceneCullingMask as bits or names; Awake then turns it into the bits that DrawsLayer tests. The
// conversions read the lens fields and the transform at each call, so a change to either shows in
// the next result.
template <>
struct EnumNames<CameraClearFlags> {
  // Kept in the order of the CameraClearFlags enumerators.
  static constexpr const char* names[] = {"Skybox", "SolidColor", "DepthOnly", "Nothing"};
};

// An integer (all 32 bits, so -1 and 0xFFFFFFFF both mean everything) or a list of layer names.
template <>
struct FieldTraits<SceneLayerMask> {
  static bool Read(const JsonView& v, SceneLayerMask& out, FieldContext& ctx) {
    out = SceneLayerMask{};
    out.present = true;
    if (v.IsInteger()) {
      long long i = v.AsInteger();
      // Accepts both the signed and the unsigned reading of 32 bits. For example, 5 selects layers
      // 0 and 2, and -2 selects everything except layer 0.
      if (i < INT32_MIN || i > static_cast<long long>(UINT32_MAX)) return ctx.Fail(v.Path(), "layer mask out of range");
      out.bits = static_cast<uint32_t>(i);
      return true;
    }
    if (!v.IsArray()) return ctx.Fail(v.Path(), "expected a list of layer names or an integer of layer bits");
    for (size_t i = 0; i < v.Size(); ++i) {
      JsonView e = v.At(i);
      if (!e.IsString()) return ctx.Fail(e.Path(), "expected a layer name");
      out.names.push_back(e.AsString());
    }
    // The default is all bits set, so it is cleared here for Awake to add one bit per name; an
    // empty list therefore draws no layer.
    out.bits = 0;
    return true;
  }
};

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClip", &Camera::nearClip);
  t.Field("farClip", &Camera::farClip);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("depth", &Camera::depth);
  t.Field("cullingMask", &Camera::_sceneCullingMask);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("fog", &Camera::fog);
}

uint32_t Camera::LayerBit(int layer) { return layer >= 0 && layer < 32 ? uint32_t{1} << layer : 1u; }

bool Camera::DrawsLayer(int layer) const { return (cullingMask & LayerBit(layer)) != 0; }

void Camera::Awake() {
  // A scene without the field leaves cullingMask at the value it already has.
  if (!_sceneCullingMask.present) return;
  // Layer names are known only to the world, so a scene's list is turned into bits here.
  uint32_t bits = _sceneCullingMask.bits;
  for (const std::string& name : _sceneCullingMask.names) {
    int index = GetWorld().Layers().IndexOf(name);
    // The range check also guards the shift below, which is undefined for 32 or more. An unknown
    // name is skipped and the rest still count.
    if (index < 0 || index >= 32) {
      Log::Error("[Camera] \"" + GetGameObject().Path() + "\": unknown layer \"" + name + "\" in cullingMask; ignored");
      continue;
    }
    bits |= uint32_t{1} << index;
  }
  cullingMask = bits;
  // Cleared once used, so another Awake would not overwrite a cullingMask changed since.
  _sceneCullingMask = SceneLayerMask{};
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  return Mat4::View(t.Position(), t.Rotation());
}

Mat4 Camera::ProjectionMatrix(float aspect) const { return Mat4::Perspective(fieldOfView, aspect, nearClip, farClip); }

Vec3 Camera::WorldToScreenPoint(Vec3 world, Vec2 screen) const {
  // Many labels ask every frame; the matrices change only when the camera moves or its lens does.
  uint32_t version = GetTransform().WorldVersion();
  // The key must hold every input of the two matrices; a new lens setting that affects them has to
  // be compared and stored here too, or stale matrices would be used.
  if (!_projectionCache.valid || _projectionCache.version != version || _projectionCache.screen != screen ||
      _projectionCache.fov != fieldOfView || _projectionCache.nearClip != nearClip ||
      _projectionCache.farClip != farClip) {
    _projectionCache = {true, version, screen, fieldOfView, nearClip, farClip, ViewMatrix(),
                        ProjectionMatrix(screen.x / screen.y)};
  }
  Vec3 view = _projectionCache.view.MultiplyPoint(world);
  Vec4 clip = _projectionCache.projection.Multiply({view.x, view.y, view.z, 1});
  // The division below would blow up for a point this close to w = 0, so it gets pixel (0, 0) and
  // keeps its depth.
  if (std::fabs(clip.w) < 1e-6f) return {0, 0, view.z};
  float nx = clip.x / clip.w, ny = clip.y / clip.w;
  // Maps -1..1 to 0..screen: nx = 0.5 on a 1080 wide screen gives 0.75 * 1080 = 810.
  return {(nx * 0.5f + 0.5f) * screen.x, (ny * 0.5f + 0.5f) * screen.y, view.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 s, float distance, Vec2 screen) const {
  float aspect = screen.x / screen.y;
  float tanHalf = std::tan(fieldOfView * kDeg2Rad * 0.5f);
  float nx = (s.x / screen.x) * 2 - 1, ny = (s.y / screen.y) * 2 - 1;
  // Half the view's height at this distance is tanHalf * distance: with 60 degrees and distance
  // 10, the top edge lies about 5.77 up. The distance is measured along local z, not along the
  // slanted ray to the point.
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
