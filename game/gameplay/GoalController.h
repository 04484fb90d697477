// The goal: at start-up places one of two goal-area layouts under itself, chosen by the remote
// bool "bonus_times_before_coins" (default true: layout A).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Serialization.h"

namespace mallowby {

class GoalController final : public mb::Component {
 public:
  // Scene-set.
  mb::Prefab _preGoalA;
  mb::Prefab _preGoalB;

  void Start() override;
};

}  // namespace mallowby
