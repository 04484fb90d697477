// The goal: at start-up places one of two goal-area layouts under itself, chosen by the remote
// bool "bonus_times_before_coins" (default true: layout A).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Serialization.h"

namespace mallowby {

class GoalController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<GoalController>& t);  // the scene-file fields

  // Scene-set.
  mb::Prefab preGoalA;
  mb::Prefab preGoalB;

  void Start() override;
};

}  // namespace mallowby
