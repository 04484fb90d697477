/*
 * Start hooks one listener to the toggle, and each change it reports runs OnValueChanged, which
 * replaces the running colour and knob tweens with new ones toward the new state's ends.
 */
#include "game/ui/UIToggle.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace mallowby {

void UIToggle::Describe(mb::TypeBuilder<UIToggle>& t) {
  t.Field("toggle", &UIToggle::_toggle);
  t.Field("nob", &UIToggle::_nob);
  t.Field("onColor", &UIToggle::_onColor);
  t.Field("offColor", &UIToggle::_offColor);
  t.Field("onX", &UIToggle::_onX);
  t.Field("offX", &UIToggle::_offX);
}

void UIToggle::Start() {
  if (!_toggle) {
    mb::Log::Warning("[UIToggle] \"" + GetGameObject().Name() + "\" has no toggle; the switch stays as drawn");
    return;
  }
  mb::Ref<UIToggle> self(this);
  // The toggle's event may outlive this component, so the listener tests its Ref before calling
  // through it.
  _toggle->onValueChanged.AddListener([self](bool on) {
    if (self) self->OnValueChanged(on);
  });
}

void UIToggle::OnValueChanged(bool on) {
  auto* tw = GetWorld().Get<mb::TweenManager>();
  if (!tw || !_toggle) return;
  // Without these kills, a quick second flip would leave two tweens writing the same colour and x
  // toward opposite ends.
  _colorTween.Kill();
  _nobTween.Kill();
  if (auto* image = _toggle->GetGameObject().GetComponent<mb::Image>()) {
    mb::Ref<mb::Image> track(image);
    // White is returned only when the image is gone, and the setter then writes nothing.
    _colorTween = tw->Color([track] { return track ? track->color : mb::Color::White(); },
                            [track](mb::Color c) {
                              if (track) track->color = c;
                            },
                            on ? _onColor : _offColor, kDuration)
                      .SetLink(*image);
  }
  if (_nob) {
    // With the default fields, switching on slides the knob from -34 to -14, 20 units toward
    // positive x.
    const float x = on ? _onX : _offX;
    if (auto* rect = _nob->GetComponent<mb::RectTransform>()) {
      mb::Ref<mb::RectTransform> knob(rect);
      _nobTween = tw->Float([knob] { return knob ? knob->anchoredPosition.x : 0.0f; },
                            [knob](float v) {
                              if (knob) knob->anchoredPosition.x = v;
                            },
                            x, kDuration)
                      .SetLink(*rect);
    } else {
      // A knob without a RectTransform has no anchored position, so its transform's local x moves
      // instead.
      _nobTween = tw->LocalMove(_nob->GetTransform(), mb::Axis::X, x, kDuration);
    }
  }
}

}  // namespace mallowby
