// An image: a sprite of the atlas (or plain colour), simple, sliced (rounded panels) or filled
// (progress bars and rings: horizontal, vertical or radial, the amount clamped to 0..1).
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace mb {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image final : public Graphic {
 public:
  static void Describe(TypeBuilder<Image>& t);  // the scene-file fields

  std::string sprite = "White";
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Sliced sprites: how large the corners are drawn, in canvas units per atlas pixel.
  float pixelsPerUnitMultiplier = 1;

  float FillAmount() const { return _fillAmount; }
  void SetFillAmount(float amount) { _fillAmount = Clamp01(amount); }

  void Populate(UiMeshBuilder& builder, const Rect& rect, Color finalColor, UiSystem& ui) override;

 private:
  float _fillAmount = 1;
};

}  // namespace mb
