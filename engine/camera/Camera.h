// A camera: perspective projection and the sky (background) colour. The render module draws from
// the main camera (the enabled Camera on the object tagged "MainCamera"); the camera brain places it.
// Enabled cameras are listed in the world's CameraRig, so finding the main one costs no allocation.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mb {

class World;

class Camera final : public Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000;
  Color backgroundColor{0.52f, 0.78f, 0.95f, 1};
  // Draw order among cameras that render to the screen (higher draws later).
  float depth = 0;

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

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace mb
