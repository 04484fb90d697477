// A moving step: travels back and forth between its start and start + `moveRange`, either from
// start-up on or, with `playWithRide`, only while the blob rides it through a stop sign on it
// (returning to the start when the blob leaves).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"

namespace mallowby {

class StepController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<StepController>& t);  // the scene-file fields

  // Scene-set.
  mb::Vec3 moveRange{0, 0, 0};
  float speed = 0;  // seconds per leg; below 0.1 the leg time is 0.125 s per unit of travel
  bool playWithRide = false;

  // The travel under way (inactive while the step rests).
  const mb::Sequence& MoveSequence() const { return _moveSeq; }
  // Where the step started: one end of its travel.
  mb::Vec3 FirstPos() const { return _firstPos; }

  // Starts the endless travel 0.5 s from now (no travel of 0.1 units or less).
  void StartMove();
  // StartMove for ride steps.
  void PlaySequence();
  // Ride steps: stops the travel and moves back to the start position.
  void ResetSequence();

  // The leg time of a travel: `speed` seconds, or 0.125 s per unit when `speed` < 0.1.
  static float LegTime(float length, float speed) { return speed < 0.1f ? length * 0.125f : speed; }

  void Start() override;

 private:
  mb::Sequence _moveSeq;
  mb::Vec3 _firstPos{0, 0, 0};
};

}  // namespace mallowby
