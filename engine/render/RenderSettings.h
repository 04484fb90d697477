// The look of a level: linear fog, ambient light and the sun. The sky is the main camera's
// backgroundColor. Every field is read each frame, so changing fog or light costs only the write.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/RenderComponent.h"

namespace mb {

struct RenderEnvironment {
  bool fogEnabled = true;
  Color fogColor{0.78f, 0.86f, 0.98f, 1};
  float fogStart = 100;  // distance along the view direction
  float fogEnd = 300;
  Color ambientColor{0.60f, 0.60f, 0.72f, 1};        // light from the sky (surfaces facing up)
  Color groundAmbientColor{0.42f, 0.38f, 0.44f, 1};  // light bounced from the ground (facing down)
  Vec3 lightDirection{0.35f, -1.0f, 0.55f};         // the way the sunlight travels; any length
  Color lightColor{0.62f, 0.58f, 0.54f, 1};
  float rimStrength = 0.55f;  // rim light on glossy (sheen) surfaces
};

// A component so that scene files carry their look. While enabled it is the world's service
// (world.Get<RenderSettings>()): the latest one enabled wins; without any, the defaults above apply.
class RenderSettings final : public RenderComponent, public RenderEnvironment {
 public:
  static void Describe(TypeBuilder<RenderSettings>& t);  // the scene-file fields

  RenderSettings() : RenderComponent(RenderComponentKind::Settings) {}
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace mb
