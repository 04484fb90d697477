// A bonus block of the goal area: the first touch of the player sets the run's coin multiplier to
// this block's rate, throws its confetti and, for the last block, ends the run.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace mallowby {

class BonusItemController final : public mb::Component {
 public:
  // Scene-set.
  bool _isLastBonus = false;
  int _bonusRate = 1;
  mb::Ref<mb::GameObject> _paperShower;  // carries the confetti particle system

  bool _collided = false;

  void OnTriggerEnter(mb::Collider& other) override;
};

}  // namespace mallowby
