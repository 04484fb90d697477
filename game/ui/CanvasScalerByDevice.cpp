/*
 * Sets the scale factor of the canvas on the same object once at start, from the screen's dpi: 420
 * gives 3.
 */
#include "game/ui/CanvasScalerByDevice.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

namespace mallowby {

float CanvasScalerByDevice::ScaleFactorFor(float dpi) {
  // The limits are exclusive: exactly 400 gives 3.
  if (dpi < 400) return 2;
  if (dpi < 500) return 3;
  if (dpi < 600) return 4;
  return 3;
}

void CanvasScalerByDevice::SetScaleFactor() {
  auto* canvas = GetGameObject().GetComponent<mb::Canvas>();
  if (!canvas || canvas->scaleFactor <= 0) return;
  canvas->scaleFactor = ScaleFactorFor(GetWorld().App().dpi);
}

void CanvasScalerByDevice::Start() { SetScaleFactor(); }

}  // namespace mallowby
