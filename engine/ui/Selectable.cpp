/*
 * Gives pressable controls their look and their reactions. Pointer hooks set a pressed flag and a
 * temporary squeeze, LateUpdate turns the flag and the interactable state into a tint, and a click
 * ends in an event for a button or a flipped value for a toggle. Presses and clicks are both
 * checked against the control's own flag and the groups above it.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace mb {

void Button::Describe(TypeBuilder<Button>& t) { DescribeButton(t); }
void Toggle::Describe(TypeBuilder<Toggle>& t) {
  DescribeSelectable(t);
  t.Field("isOn", &Toggle::_isOn);
  t.Field("graphic", &Toggle::graphic);
  t.Field("onValueChanged", &Toggle::onValueChanged);
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // Asked by every control every frame: the UI system's index spares the dynamic_casts.
  UiSystem* ui = GetWorld().Get<UiSystem>();
  for (const GameObject* g = &GetGameObject(); g; g = g->Parent()) {
    CanvasGroup* group = ui ? ui->ComponentIndex().Parts(*g).group : g->GetComponent<CanvasGroup>();
    if (group && !group->interactable) return false;
  }
  return true;
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetGameObject().GetComponent<Graphic>();
}

void Selectable::LateUpdate() {
  // Recomputed each frame, so a change in a group further up shows without any notice; the
  // disabled colour wins over the pressed one.
  if (Graphic* g = targetGraphic.Get()) g->SetTint(!IsInteractable() ? disabledColor : _pressed ? pressedColor : normalColor);
}

void Selectable::OnPointerDown() {
  if (!IsInteractable()) return;
  _pressed = true;
  // The flag stops a second press without a release from taking the squeezed scale as the rest
  // scale, which would shrink the control further each time.
  if (pressedScale != 1 && !_scaled) {
    _restScale = GetTransform().LocalScale();
    GetTransform().SetLocalScale(_restScale * pressedScale);
    _scaled = true;
  }
}

void Selectable::OnPointerUp() {
  _pressed = false;
  if (_scaled) {
    // Only undo our own squeeze: a tween may have changed the scale meanwhile.
    Vec3 s = GetTransform().LocalScale();
    if (s == _restScale * pressedScale) GetTransform().SetLocalScale(_restScale);
    _scaled = false;
  }
}

void Selectable::OnPointerCancel() { OnPointerUp(); }

void Button::OnClick() {
  if (!IsInteractable()) return;
  _clicks.OnNext();
  onClick.Invoke(true);
}

void Toggle::Awake() {
  Selectable::Awake();
  ApplyGraphic();
}

void Toggle::SetIsOn(bool on, ToggleNotify notify) {
  if (_isOn == on) return;
  _isOn = on;
  // The value and the graphic are both updated before listeners run, so a listener that reads IsOn
  // or calls SetIsOn again sees the new state.
  ApplyGraphic();
  if (notify == ToggleNotify::Publish) onValueChanged.Invoke(on);
}

void Toggle::OnClick() {
  if (!IsInteractable()) return;
  SetIsOn(!_isOn);
}

void Toggle::ApplyGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(_isOn);
}

}  // namespace mb
