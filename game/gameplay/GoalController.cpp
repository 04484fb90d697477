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
  mb::GameObject* placed = nullptr;
  if (!layout)
    mb::Log::Error(std::string("[GoalController] No goal layout ") + (layoutA ? "A" : "B") + " on " +
                   GetGameObject().Name());
  else
    placed = GetWorld().Instantiate(layout, &GetTransform());
  if (PlayManager::Instance() && successConfetti) PrepareConfetti(placed);
}

// The burst is made now and waits inactive inside the layout (so that the goal's own children stay
// what it placed and threw); the goal's list of children keeps room for it.
void GoalController::PrepareConfetti(mb::GameObject* layout) {
  mb::Transform& tr = GetTransform();
  mb::GameObject* burst = GetWorld().Instantiate(successConfetti, layout ? &layout->GetTransform() : &tr);
  if (!burst) return;
  burst->SetActive(false);
  _readyConfetti = mb::Ref<mb::GameObject>(burst);
  tr.ReserveChildren(tr.ChildCount() + 1);
}

// Over the blob where it stopped (over the goal when there is no blob), under the goal so that it
// goes with the level.
void GoalController::Celebrate() {
  mb::Vec3 at = GetTransform().Position();
  if (auto* stage = StageManager::Instance())
    if (StagePlayer* player = stage->GetPlayerController()) at = player->GetTransform().Position();
  mb::GameObject* burst = _readyConfetti.Get();
  _readyConfetti = mb::Ref<mb::GameObject>();
  if (burst) {
    burst->GetTransform().SetParent(&GetTransform(), false);
    burst->SetActive(true);
    burst->GetTransform().SetPosition(at + successConfettiOffset);
    burst->GetTransform().SetRotation(mb::Quat::Identity());
  } else {
    burst = GetWorld().Instantiate(successConfetti, at + successConfettiOffset, mb::Quat::Identity(), &GetTransform());
  }
  if (!burst) return;
  if (auto* fx = burst->GetComponent<mb::ParticleSystem>()) fx->Play(mb::ParticleScope::WithChildren);
}

}  // namespace mallowby
