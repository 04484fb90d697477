// The goal line.
#include "game/gameplay/GoalAreaController.h"

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/GameState.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/PlayManager.h"

namespace mallowby {

void GoalAreaController::Describe(mb::TypeBuilder<GoalAreaController>& t) {
  t.Field("paperShower", &GoalAreaController::paperShower);
}

void GoalAreaController::OnTriggerEnter(mb::Collider& other) {
  if (!other.GetGameObject().CompareTag(tags::kPlayer)) return;
  // Only a run crosses the line: a blob that reaches it from the home screen, or after the run ended,
  // changes no state and throws no confetti. Entries during the goal phase count again.
  auto* pm = PlayManager::Instance();
  const GameState state = pm ? pm->CurrentGameState() : GameState::Loading;
  if (state != GameState::Playing && state != GameState::Goal) return;
  mb::Log::Info("Goal");
  pm->Goal();
  if (mb::GameObject* shower = paperShower.Get())
    if (auto* fx = shower->GetComponent<mb::ParticleSystem>()) fx->Play(mb::ParticleScope::WithChildren);
}

}  // namespace mallowby
