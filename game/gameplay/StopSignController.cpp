// Stop signs, alone or on a ride step.
#include "game/gameplay/StopSignController.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/StageManager.h"
#include "game/gameplay/StepController.h"

namespace mallowby {

StepController* StopSignController::FindStep() const { return GetGameObject().GetComponentInParent<StepController>(); }

void StopSignController::OnTriggerEnter(mb::Collider& other) {
  mb::GameObject& entering = other.GetGameObject();
  if (!entering.CompareTag(tags::kPlayer)) return;
  mb::Transform& sign = GetTransform();
  // A blob passing more than one unit below the sign (under a raised step) walks on.
  if (!(entering.GetTransform().Position().y > sign.Position().y - 1.0f)) return;
  if (auto* stage = StageManager::Instance()) stage->StopPlayer(sign.Position().x, &sign);
  if (StepController* step = FindStep(); step && step->playWithRide) step->StartMove();
}

void StopSignController::OnTriggerExit(mb::Collider& other) {
  if (!other.GetGameObject().CompareTag(tags::kPlayer)) return;
  if (auto* stage = StageManager::Instance()) stage->WalkPlayer();
  if (StepController* step = FindStep()) step->ResetSequence();
}

}  // namespace mallowby
