// Moving steps, with and without ride.
#include "game/gameplay/StepController.h"

#include "engine/core/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace mallowby {

MB_REGISTER_COMPONENT(StepController, [](mb::TypeBuilder<StepController>& t) {
  t.Field("moveRange", &StepController::_moveRange);
  t.Field("speed", &StepController::_speed);
  t.Field("playWithRide", &StepController::_playWithRide);
});

void StepController::Start() {
  _firstPos = GetTransform().Position();
  if (!_playWithRide) StartMove();
}

void StepController::StartMove() {
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  // A sign entered again while the step still travels restarts the travel rather than stacking two.
  _moveSeq.Kill();
  _moveSeq = tweens->Sequence();
  const float length = _moveRange.Length();
  if (length <= 0.1f) return;
  _moveSeq
      .Append(
          tweens->Move(GetTransform(), _firstPos + _moveRange, LegTime(length, _speed)).SetEase(mb::Ease::InOutCubic))
      .SetLoops(-1, mb::LoopType::Yoyo)
      .SetDelay(0.5f)
      .SetLink(GetGameObject());
}

void StepController::PlaySequence() {
  if (_playWithRide) StartMove();
}

void StepController::ResetSequence() {
  if (!_playWithRide) return;
  _moveSeq.Kill();
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  tweens->Move(GetTransform(), _firstPos, LegTime(_moveRange.Length(), _speed))
      .SetEase(mb::Ease::InOutCubic)
      .SetLink(GetGameObject());
}

}  // namespace mallowby
