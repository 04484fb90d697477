// A bonus block of the goal area: the first touch of the player sets the run's coin multiplier to
// this block's rate, throws its confetti and, for the last block, ends the run.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace mallowby {

class BonusItemController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<BonusItemController>& t);  // the scene-file fields

  // Scene-set.
  bool isLastBonus = false;
  int bonusRate = 1;
  mb::Ref<mb::GameObject> paperShower;  // carries the confetti particle system

  // The blob touched this block (once: later touches change nothing).
  bool Collided() const { return _collided; }

  void OnTriggerEnter(mb::Collider& other) override;

 private:
  bool _collided = false;
};

}  // namespace mallowby
