// The look of a switch: when its toggle changes, the toggle's image takes the on or off colour and
// the knob slides to the on or off place, both over 0.2 s (quadratic ease-out). Nothing is set when
// it starts: the switch shows what the scene gave it until its first change, so the scene draws each
// switch in the state its toggle starts in.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace mb {
class GameObject;
class Toggle;
}  // namespace mb

namespace mallowby {

class UIToggle final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<UIToggle>& t);  // the scene-file fields

  static constexpr float kDuration = 0.2f;

  void Start() override;

 private:
  void OnValueChanged(bool on);

  mb::Ref<mb::Toggle> _toggle;
  // The knob: its local x (a UI knob's anchored x) slides between onX and offX.
  mb::Ref<mb::GameObject> _nob;
  mb::Color _onColor = mb::Color::White();
  mb::Color _offColor = mb::Color::White();
  float _onX = -14;
  float _offX = -34;
  // A change before the last one finished takes over from where that one is.
  mb::Tween _colorTween;
  mb::Tween _nobTween;
};

}  // namespace mallowby
