// A tween written in scene data: turns, bobs or pulses its object from Start, looping (a coin that
// spins, a star that bobs). For motion that follows game logic, code builds tweens itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace mb {

enum class LoopTweenProperty { LocalRotation, LocalPosition, LocalScale };

class LoopTween final : public Component {
 public:
  static void Describe(TypeBuilder<LoopTween>& t);  // the scene-file fields

  LoopTweenProperty property = LoopTweenProperty::LocalRotation;
  Vec3 by{0, 360, 0};  // added to the start value (degrees for rotation)
  float duration = 1;
  float delay = 0;
  Ease ease = Ease::Linear;
  int loops = -1;  // -1: for ever
  LoopType loopType = LoopType::Restart;

  void Start() override;
};

}  // namespace mb
