// The goal line: every entry of the player's contact volume during a run (Playing or Goal) puts the
// run into the goal state and throws the line's confetti; outside a run it does nothing.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace mallowby {

class GoalAreaController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<GoalAreaController>& t);  // the scene-file fields

  mb::Ref<mb::GameObject> paperShower;  // scene-set: carries the confetti particle system

  void OnTriggerEnter(mb::Collider& other) override;
};

}  // namespace mallowby
