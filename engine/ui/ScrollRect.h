// A scroll view: drag its content with the pointer, inertia after release, begin/end-drag hooks for
// subclasses (snapping strips), and a content position that tweens may drive (AnchoredPosition of
// the content's RectTransform).
#pragma once

#include "engine/core/Object.h"
#include "engine/ui/RectTransform.h"

namespace mb {

class ScrollRect : public Component {
 public:
  static void Describe(TypeBuilder<ScrollRect>& t);  // the scene-file fields
  // The scroll view's fields, for the Describe of a derived view (a snapping strip).
  template <class T>
  static void DescribeScrollRect(TypeBuilder<T>& t) {
    t.Field("content", &ScrollRect::content);
    t.Field("horizontal", &ScrollRect::horizontal);
    t.Field("vertical", &ScrollRect::vertical);
    t.Field("inertia", &ScrollRect::inertia);
    t.Field("decelerationRate", &ScrollRect::decelerationRate);
    t.Field("clampToViewport", &ScrollRect::clampToViewport);
  }

  Ref<RectTransform> content;
  bool horizontal = true;
  bool vertical = false;
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept per second
  // Clamp the content inside the viewport (this object's rectangle) when false: free.
  bool clampToViewport = false;

  Vec2 Velocity() const { return _velocity; }
  void SetVelocity(Vec2 v) { _velocity = v; }
  void StopMovement() { _velocity = {}; }
  bool IsDragging() const { return _dragging; }
  // The pointer's movement in the last frame of the current or last drag, in canvas units.
  Vec2 LastDragDelta() const { return _lastDelta; }

  // Pointer hooks (the UI system calls them); deltas in canvas units. Overrides call the base.
  virtual void OnBeginDrag(Vec2 pointer);
  virtual void OnDrag(Vec2 delta);
  virtual void OnEndDrag(Vec2 pointer);

  void LateUpdate() override;

 protected:
  void MoveContent(Vec2 delta);
  Vec2 _velocity{};
  Vec2 _lastDelta{};
  bool _dragging = false;
  bool _movedThisFrame = false;
};

}  // namespace mb
