// Moving steps, with and without ride.
#include "game/gameplay/StepController.h"

#include "engine/core/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"

namespace mallowby {

void StepController::Describe(mb::TypeBuilder<StepController>& t) {
  t.Field("moveRange", &StepController::moveRange);
  t.Field("speed", &StepController::speed);
  t.Field("playWithRide", &StepController::playWithRide);
}

void StepController::Start() {
  // Must be read before StartMove, which aims at _firstPos + moveRange. Because the target is
  // absolute, restarting the travel does not push its far end further out.
  _firstPos = GetTransform().Position();
  if (!playWithRide) StartMove();
}

void StepController::StartMove() {
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  // A sign entered again while the step still travels restarts the travel rather than stacking two.
  _moveSeq.Kill();
  _moveSeq = tweens->Sequence();
  const float length = moveRange.Length();
  if (length <= 0.1f) return;
  // With moveRange (8, 0, 0) and speed 0, a leg takes 8 * 0.125 = 1 s.
  _moveSeq
      .Append(tweens->Move(GetTransform(), _firstPos + moveRange, LegTime(length, speed)).SetEase(mb::Ease::InOutCubic))
      .SetLoops(-1, mb::LoopType::Yoyo)
      .SetDelay(0.5f)
      .SetLink(GetGameObject());
}

void StepController::PlaySequence() {
  if (playWithRide) StartMove();
}

void StepController::ResetSequence() {
  if (!playWithRide) return;
  // The endless travel has to end first, or it and the return move would both write the position.
  _moveSeq.Kill();
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  // The time is that of a whole leg, so a step that is only halfway out returns more slowly.
  tweens->Move(GetTransform(), _firstPos, LegTime(moveRange.Length(), speed))
      .SetEase(mb::Ease::InOutCubic)
      .SetLink(GetGameObject());
}

}  // namespace mallowby
