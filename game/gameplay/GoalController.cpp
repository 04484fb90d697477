// The goal's layout choice.
#include "game/gameplay/GoalController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/persistence/RemoteSettings.h"

namespace mallowby {

// Places one of two layout prefabs as a child of this object at start-up, with a remote switch
// making the choice. A choice left unset in the scene is logged and nothing is placed.
void GoalController::Describe(mb::TypeBuilder<GoalController>& t) {
  t.Field("preGoalA", &GoalController::preGoalA);
  t.Field("preGoalB", &GoalController::preGoalB);
}

void GoalController::Start() {
  const bool layoutA = RemoteSettings::Client().GetBool("bonus_times_before_coins", true);
  const mb::Prefab& layout = layoutA ? preGoalA : preGoalB;
  // The other layout is not tried in its place.
  if (!layout) {
    mb::Log::Error(std::string("[GoalController] No goal layout ") + (layoutA ? "A" : "B") + " on " +
                   GetGameObject().Name());
    return;
  }
  GetWorld().Instantiate(layout, &GetTransform());
}

}  // namespace mallowby
