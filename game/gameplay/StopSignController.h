// A stop sign: the player's contact volume entering it (not more than one unit below the sign)
// stops the walking blob at the sign's x and makes it a child of the sign; on a ride step the step
// then carries both. Leaving the volume (a jump) sets the blob walking again and returns the step.
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

class StepController;

class StopSignController final : public mb::Component {
 public:
  void OnTriggerEnter(mb::Collider& other) override;
  void OnTriggerExit(mb::Collider& other) override;

 private:
  // The step controller on the sign or its nearest ancestor that has one.
  StepController* FindStep() const;
};

}  // namespace mallowby
