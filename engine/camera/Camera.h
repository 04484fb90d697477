// A camera: perspective projection, what it clears, which layers it draws and in which order it draws
// among the others. The renderer draws every enabled camera on an active object, lowest depth first,
// into the same viewport; the main camera (the enabled Camera on the object tagged "MainCamera") is
// usually the first and the one the camera brain places. Enabled cameras are listed in the world's
// CameraRig, so finding the main one costs no allocation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mb {

class World;

// What a camera's pass clears before it draws. Skybox and SolidColor both clear colour (to the
// camera's backgroundColor) and depth; DepthOnly keeps what earlier cameras drew and clears depth, so
// its objects stand in front of theirs; Nothing clears neither.
enum class CameraClearFlags : uint8_t { Skybox, SolidColor, DepthOnly, Nothing };

// A layer mask as scene files write it: an integer of layer bits, or a list of layer names that the
// camera resolves against the world's layer table when it wakes.
struct SceneLayerMask {
  bool present = false;
  uint32_t bits = 0xFFFFFFFFu;
  std::vector<std::string> names;
};

class Camera final : public Component {
 public:
  static constexpr uint32_t kEverything = 0xFFFFFFFFu;

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  Color backgroundColor{0.52f, 0.78f, 0.95f, 1};
  // Draw order among cameras that render to the screen (higher draws later; ties keep scene order).
  float depth = 0;
  // Bit i set: objects on layer i are drawn (meshes, faces, shadows, particles, and the Light used).
  uint32_t cullingMask = kEverything;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  // Whether this camera's pass is under the world's fog; a close-up preview camera turns it off.
  bool fog = true;

  bool DrawsLayer(int layer) const;
  // The bit of a layer index; indices outside 0..31 count as layer 0.
  static uint32_t LayerBit(int layer);

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix(float aspect) const;
  // Screen pixels (x right, y up from the bottom-left) of a world point; z is the distance in front of
  // the camera (negative behind it).
  Vec3 WorldToScreenPoint(Vec3 world, Vec2 screenSize) const;
  // The world point at `distance` in front of the camera under a screen point.
  Vec3 ScreenToWorldPoint(Vec2 screen, float distance, Vec2 screenSize) const;

  // The enabled camera on an active object tagged "MainCamera" (the earliest enabled when there are
  // several), or null.
  static Camera* Main(World& world);

  static void Describe(TypeBuilder<Camera>& t);  // the scene-file fields

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  SceneLayerMask _sceneCullingMask;
  struct ProjectionCache {
    bool valid = false;
    uint32_t version = 0;
    Vec2 screen{};
    float fov = 0, nearClip = 0, farClip = 0;
    Mat4 view, projection;
  };
  mutable ProjectionCache _projectionCache;
};

}  // namespace mb
