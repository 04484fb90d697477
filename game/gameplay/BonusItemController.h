// A bonus block of the goal area: the first touch of the player sets the run's coin multiplier to
// this block's rate, throws its confetti and, for the last block, ends the run. The block cheers as
// it is passed: its multiplier label swells and settles and its arch bounces.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Label.h"

namespace mallowby {

class BonusItemController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<BonusItemController>& t);  // the scene-file fields

  // How far the label swells and the arch bounces when the block is passed, and for how long.
  static constexpr float kLabelSwell = 1.6f;
  static constexpr float kArchBounce = 1.35f;
  static constexpr float kCheerRise = 0.15f;
  static constexpr float kCheerSettle = 0.35f;

  // Scene-set.
  bool isLastBonus = false;
  int bonusRate = 1;
  mb::Ref<mb::GameObject> paperShower;  // carries the confetti particle system
  mb::Ref<mb::Label> rateLabel;         // the multiplier label (optional): swells when passed
  mb::Ref<mb::GameObject> arch;         // the arch over the block (optional): bounces when passed

  // The blob touched this block (once: later touches change nothing).
  bool Collided() const { return _collided; }

  void OnTriggerEnter(mb::Collider& other) override;

 private:
  void Cheer();

  bool _collided = false;
};

}  // namespace mallowby
