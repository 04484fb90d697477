// The scale factor of a canvas drawn at a constant pixel scale, chosen by the screen's density, so
// that such a canvas reads about the same size on every phone. Applied once, when the object starts.
// Canvases matched to the screen (scaleFactor 0, every screen of ours) size themselves and are left
// alone.
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

class CanvasScalerByDevice final : public mb::Component {
 public:
  // By dots per inch (0 when the system reports none): below 400 → 2, below 500 → 3, below 600 → 4,
  // and 3 from 600 on (such screens are small, and 5 would make the canvas too big for them).
  static float ScaleFactorFor(float dpi);

  void SetScaleFactor();
  void Start() override;
};

}  // namespace mallowby
