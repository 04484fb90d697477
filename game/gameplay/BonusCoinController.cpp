// Confetti triggers of the goal area.
#include "game/gameplay/BonusCoinController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/base/TagsAndLayers.h"

namespace mallowby {

void BonusCoinController::Describe(mb::TypeBuilder<BonusCoinController>& t) {
  t.Field("paperShower", &BonusCoinController::paperShower);
}

void BonusCoinController::Start() {
  if (!paperShower) return;  // the entry reports it
  if (mb::GameObject* copy = GetWorld().Instantiate(paperShower, GetTransform().Parent())) {
    copy->SetActive(false);
    _readyShower = mb::Ref<mb::GameObject>(copy);
  }
}

void BonusCoinController::OnTriggerEnter(mb::Collider& other) {
  if (!other.GetGameObject().CompareTag(tags::kPlayer)) return;
  if (!paperShower) {
    mb::Log::Error("[BonusCoinController] " + GetGameObject().Name() + " has no confetti template");
    return;
  }
  mb::Transform& tr = GetTransform();
  mb::GameObject* copy = _readyShower.Get();
  _readyShower = mb::Ref<mb::GameObject>();
  if (copy)
    copy->SetActive(true);
  else
    copy = GetWorld().Instantiate(paperShower, tr.Parent());
  if (!copy) return;
  // The copy keeps the template's own rotation, placed in the world rather than under the parent.
  const mb::Quat rotation = copy->GetTransform().LocalRotation();
  copy->GetTransform().SetPosition(tr.Position() + mb::Vec3{0, 0, 20});
  copy->GetTransform().SetRotation(rotation);
}

}  // namespace mallowby
