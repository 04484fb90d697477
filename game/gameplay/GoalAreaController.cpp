// The goal line.
#include "game/gameplay/GoalAreaController.h"

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/PlayManager.h"

namespace mallowby {

MB_REGISTER_COMPONENT(GoalAreaController, [](mb::TypeBuilder<GoalAreaController>& t) {
  t.Field("paperShower", &GoalAreaController::_paperShower);
});

void GoalAreaController::OnTriggerEnter(mb::Collider& other) {
  if (!other.GetGameObject().CompareTag("Player")) return;
  mb::Log::Info("Goal");
  if (auto* pm = PlayManager::Instance()) pm->Goal();
  if (mb::GameObject* shower = _paperShower.Get())
    if (auto* fx = shower->GetComponent<mb::ParticleSystem>()) fx->Play(true);
}

}  // namespace mallowby
