// The goal: at start-up places one of two goal-area layouts under itself, chosen by the remote
// bool "bonus_times_before_coins" (default true: layout A). When a run ends in the goal area (the
// state goes from Goal to Success, on the wall or at the last block) it throws a burst of confetti
// over the blob (made at start-up and kept inactive in the layout until then, so that the end of the
// run allocates nothing).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Serialization.h"

namespace mallowby {

class GoalController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<GoalController>& t);  // the scene-file fields

  // Scene-set.
  mb::Prefab preGoalA;
  mb::Prefab preGoalB;
  mb::Prefab successConfetti;                // optional: the burst of a run that ends in the goal area
  mb::Vec3 successConfettiOffset{0, 3, 0};  // from the blob, in the world

  void Start() override;

 private:
  void Celebrate();
  void PrepareConfetti(mb::GameObject* layout);

  mb::Ref<mb::GameObject> _readyConfetti;  // the burst, made inactive at start-up
};

}  // namespace mallowby
