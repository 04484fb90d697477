// A directional light for the cameras that see it: a camera's pass lights its meshes with the first
// enabled Light on an active object whose layer is in the camera's culling mask, and with the world's
// RenderSettings when there is none. A preview camera (a character strip inside the UI) brings its own
// light this way, on a layer the main camera does not draw. The light travels along the object's
// forward axis (+z); fog and rim strength stay the world's.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/RenderComponent.h"

namespace mb {

class Light final : public RenderComponent {
 public:
  static void Describe(TypeBuilder<Light>& t);  // the scene-file fields

  Light() : RenderComponent(RenderComponentKind::Light) {}
  Color color{0.62f, 0.58f, 0.54f, 1};
  Color ambientColor{0.60f, 0.60f, 0.72f, 1};        // light from above (surfaces facing up)
  Color groundAmbientColor{0.42f, 0.38f, 0.44f, 1};  // light from below (surfaces facing down)
};

}  // namespace mb
