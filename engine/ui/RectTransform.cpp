/*
 * Computes an element's size and local position from its anchors, pivot and offsets. Layout needs
 * the parent's final size, so parents come first; the offset setters only edit the fields it
 * reads.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"

namespace mb {

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

// Moves the lower-left corner and keeps the upper-right one. With a centred pivot and size 100,
// going from -50 to -30 gives size 80 and position 10, so the other corner stays at 50.
void RectTransform::SetOffsetMin(Vec2 value) {
  Vec2 offset = value - OffsetMin();
  sizeDelta -= offset;
  anchoredPosition += Vec2{offset.x * (1 - pivot.x), offset.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMax(Vec2 value) {
  Vec2 offset = value - OffsetMax();
  sizeDelta += offset;
  anchoredPosition += Vec2{offset.x * pivot.x, offset.y * pivot.y};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

void RectTransform::Layout(Vec2 parentSize, Vec2 parentPivot) {
  Vec2 span{parentSize.x * (anchorMax.x - anchorMin.x), parentSize.y * (anchorMax.y - anchorMin.y)};
  _size = span + sizeDelta;
  Vec2 parentMin{-parentPivot.x * parentSize.x, -parentPivot.y * parentSize.y};
  Vec2 reference{parentMin.x + parentSize.x * Lerp(anchorMin.x, anchorMax.x, pivot.x),
                 parentMin.y + parentSize.y * Lerp(anchorMin.y, anchorMax.y, pivot.y)};
  Vec2 local = reference + anchoredPosition;
  Transform& t = GetTransform();
  Vec3 p = t.LocalPosition();
  // Writes only on a change, and keeps z, which anchors do not control.
  if (p.x != local.x || p.y != local.y) t.SetLocalPosition({local.x, local.y, p.z});
}

}  // namespace mb
