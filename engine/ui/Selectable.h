// Controls the pointer can press: buttons and toggles. The UI system calls the pointer hooks; a
// press that turns into a drag of a scroll view is cancelled instead of clicked.
#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "engine/reactive/Reactive.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace mb {

class Selectable : public Component {
 public:
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // defaults to the Graphic on the same object
  Color normalColor = Color::White();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.96f;  // a pressed control shrinks a little, so a tap is felt

  // The fields every control shares, for the Describe of each control type.
  template <class T>
  static void DescribeSelectable(TypeBuilder<T>& t) {
    t.Field("interactable", &Selectable::interactable);
    t.Field("targetGraphic", &Selectable::targetGraphic);
    t.Field("normalColor", &Selectable::normalColor);
    t.Field("pressedColor", &Selectable::pressedColor);
    t.Field("disabledColor", &Selectable::disabledColor);
    t.Field("pressedScale", &Selectable::pressedScale);
  }

  bool IsPressed() const { return _pressed; }
  // Interactable and not inside a non-interactable CanvasGroup.
  bool IsInteractable() const;

  void Awake() override;
  void LateUpdate() override;  // applies the look of the current state

  virtual void OnPointerDown();
  virtual void OnPointerUp();      // released, over it or not
  virtual void OnPointerCancel();  // the press became a drag
  virtual void OnClick() {}

 protected:
  bool _pressed = false;
  Vec3 _restScale{1, 1, 1};
  bool _scaled = false;
};

// Open to game buttons that add to the pointer handling (a face that sinks while pressed).
class Button : public Selectable {
 public:
  static void Describe(TypeBuilder<Button>& t);  // the scene-file fields
  // A button's fields, for the Describe of a derived button.
  template <class T>
  static void DescribeButton(TypeBuilder<T>& t) {
    DescribeSelectable(t);
    t.Field("onClick", &Button::onClick);
  }

  UiEvent onClick;
  // Clicks as a stream too (payload-free), for code that prefers reactive subscriptions.
  Subject<Unit>& OnClickStream() { return _clicks; }
  void OnClick() override;

 private:
  Subject<Unit> _clicks;
};

// Whether a toggle's change reaches its onValueChanged listeners and bindings.
enum class ToggleNotify : uint8_t { Publish, Silent };

class Toggle final : public Selectable {
 public:
  static void Describe(TypeBuilder<Toggle>& t);  // the scene-file fields

  Ref<Graphic> graphic;  // shown while on
  UiEvent onValueChanged;

  bool IsOn() const { return _isOn; }
  // Publishes a change (unless Silent); setting the value it has does nothing.
  void SetIsOn(bool on, ToggleNotify notify = ToggleNotify::Publish);
  void Awake() override;
  void OnClick() override;

 private:
  void ApplyGraphic();
  bool _isOn = false;
};

}  // namespace mb
