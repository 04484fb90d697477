// The rectangle of a UI element, laid out inside its parent's rectangle by anchors and a pivot.
// UI objects are ordinary game objects: the UI system writes the Transform's local x and y from the
// anchors every frame, and the Transform's scale and rotation (popups scale, slide and spin) apply
// around the pivot. Units are canvas units (the canvas's reference pixels).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mb {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // lower-left corner and size
  Vec2 Min() const { return {x, y}; }
  Vec2 Max() const { return {x + width, y + height}; }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
 public:
  static void Describe(TypeBuilder<RectTransform>& t);  // the scene-file fields

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{};  // pivot relative to the anchors' reference point
  Vec2 sizeDelta{100, 100};  // size minus the anchors' span of the parent

  // Distances of the lower-left and upper-right corners from their anchors (safe-area insets set them).
  Vec2 OffsetMin() const { return anchoredPosition - Vec2{sizeDelta.x * pivot.x, sizeDelta.y * pivot.y}; }
  Vec2 OffsetMax() const {
    return anchoredPosition + Vec2{sizeDelta.x * (1 - pivot.x), sizeDelta.y * (1 - pivot.y)};
  }
  void SetOffsetMin(Vec2 value);
  void SetOffsetMax(Vec2 value);
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent: anchors at the corners, no offsets.
  void Stretch();

  // The laid-out size (valid after the UI system's layout pass, or after Layout()).
  Vec2 Size() const { return _size; }
  // The rectangle in the element's own space (the pivot at the origin).
  Rect LocalRect() const { return {-pivot.x * _size.x, -pivot.y * _size.y, _size.x, _size.y}; }
  // Lays out against a parent rectangle of `parentSize` with the parent's pivot at its origin.
  void Layout(Vec2 parentSize, Vec2 parentPivot);
  // Stretches a canvas root to `size` without moving its Transform (camera-mode canvases, whose root
  // the UI system places in front of their camera).
  void FitRoot(Vec2 size) {
    Stretch();
    _size = size;
  }

 private:
  Vec2 _size{100, 100};
};

}  // namespace mb
