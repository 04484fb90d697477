/*
 * Moves a button's first child down on a press and back on release. The press stores the child's
 * place before moving it, and the release restores that stored place instead of adding the height
 * back, so a change of height during a press does no harm. Two helpers read and write the place in
 * the same coordinates.
 */
#include "game/ui/PressButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace mallowby {

namespace {

mb::Vec3 PlaceOf(const mb::GameObject& face) {
  const mb::Vec3 local = face.GetTransform().LocalPosition();
  if (const auto* rt = face.GetComponent<mb::RectTransform>())
    return {rt->anchoredPosition.x, rt->anchoredPosition.y, local.z};
  return local;
}

void SetPlace(mb::GameObject& face, mb::Vec3 place) {
  mb::Transform& t = face.GetTransform();
  if (auto* rt = face.GetComponent<mb::RectTransform>()) {
    // The local position follows at once, so the face reads where it was put before the next layout.
    const mb::Vec3 local = t.LocalPosition();
    // The local position shifts by the same difference as the anchored one: anchored y going from
    // 10 to 4 takes a local y of 210 to 204.
    const mb::Vec2 delta{place.x - rt->anchoredPosition.x, place.y - rt->anchoredPosition.y};
    rt->anchoredPosition = {place.x, place.y};
    t.SetLocalPosition({local.x + delta.x, local.y + delta.y, place.z});
    return;
  }
  t.SetLocalPosition(place);
}

}  // namespace

void PressButton::Describe(mb::TypeBuilder<PressButton>& t) {
  DescribeButton(t);
  t.Field("height", &PressButton::height);
}

mb::GameObject* PressButton::Face() const {
  const auto& children = GetTransform().Children();
  return children.empty() ? nullptr : &children.front()->GetGameObject();
}

void PressButton::OnPointerDown() {
  mb::GameObject* face = Face();
  if (face) {
    // Recorded before the interactable check because a release restores the last record
    // regardless; a stale one would undo a later layout.
    _baseChildPos = PlaceOf(*face);
    _recorded = true;
  }
  if (!IsInteractable()) return;
  mb::Button::OnPointerDown();
  if (face) SetPlace(*face, _baseChildPos - mb::Vec3{0, height, 0});
}

void PressButton::OnPointerUp() {
  mb::Button::OnPointerUp();
  if (mb::GameObject* face = Face(); face && _recorded) SetPlace(*face, _baseChildPos);
}

}  // namespace mallowby
