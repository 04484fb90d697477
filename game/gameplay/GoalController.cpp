// The goal's layout choice and its celebration.
#include "game/gameplay/GoalController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/GameState.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/core/StageRoles.h"
#include "game/persistence/RemoteSettings.h"

namespace mallowby {

void GoalController::Describe(mb::TypeBuilder<GoalController>& t) {
  t.Field("preGoalA", &GoalController::preGoalA);
  t.Field("preGoalB", &GoalController::preGoalB);
  t.Field("successConfetti", &GoalController::successConfetti);
  t.Field("successConfettiOffset", &GoalController::successConfettiOffset);
}

void GoalController::Start() {
  if (auto* pm = PlayManager::Instance(); pm && successConfetti) {
    pm->OnGameStateChanged()
        .Where([](const State& s) {
          return s.CurrentGameState == GameState::Success && s.PreviousGameState == GameState::Goal;
        })
        .Subscribe([this](const State&) { Celebrate(); })
        .AddTo(*this);
  }

  const bool layoutA = RemoteSettings::Client().GetBool("bonus_times_before_coins", true);
  const mb::Prefab& layout = layoutA ? preGoalA : preGoalB;
  if (!layout) {
    mb::Log::Error(std::string("[GoalController] No goal layout ") + (layoutA ? "A" : "B") + " on " +
                   GetGameObject().Name());
    return;
  }
  GetWorld().Instantiate(layout, &GetTransform());
}

// Over the blob where it stopped (over the goal when there is no blob), under the goal so that it
// goes with the level.
void GoalController::Celebrate() {
  mb::Vec3 at = GetTransform().Position();
  if (auto* stage = StageManager::Instance())
    if (StagePlayer* player = stage->GetPlayerController()) at = player->GetTransform().Position();
  mb::GameObject* burst =
      GetWorld().Instantiate(successConfetti, at + successConfettiOffset, mb::Quat::Identity(), &GetTransform());
  if (!burst) return;
  if (auto* fx = burst->GetComponent<mb::ParticleSystem>()) fx->Play(mb::ParticleScope::WithChildren);
}

}  // namespace mallowby
