// Base of everything the UI draws (images, labels). A graphic fills its RectTransform's rectangle;
// `raycastTarget` graphics catch the pointer.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/RectTransform.h"

namespace mb {

class UiMeshBuilder;
class UiSystem;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // Multiplies `color`; buttons set it for their pressed and disabled looks.
  void SetTint(Color tint) { _tint = tint; }
  Color Tint() const { return _tint; }
  // Alpha alone (tweens fade it).
  float Alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }

  // Emits the graphic's quads in its local space (`rect` has the pivot at the origin).
  virtual void Populate(UiMeshBuilder& builder, const Rect& rect, Color finalColor, UiSystem& ui) = 0;

 private:
  Color _tint = Color::White();
};

}  // namespace mb
