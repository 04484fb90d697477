// Bonus blocks: the coin multiplier of the run and, for the last block, the end of the run.
#include "game/gameplay/BonusItemController.h"

#include "engine/core/Serialization.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"

namespace mallowby {

MB_REGISTER_COMPONENT(BonusItemController, [](mb::TypeBuilder<BonusItemController>& t) {
  t.Field("isLastBonus", &BonusItemController::_isLastBonus);
  t.Field("bonusRate", &BonusItemController::_bonusRate);
  t.Field("paperShower", &BonusItemController::_paperShower);
});

void BonusItemController::OnTriggerEnter(mb::Collider& other) {
  if (_collided || !other.GetGameObject().CompareTag(tags::kPlayer)) return;
  if (auto* coins = CoinManager::Instance()) coins->bonusRate = _bonusRate;
  if (mb::GameObject* shower = _paperShower.Get())
    if (auto* fx = shower->GetComponent<mb::ParticleSystem>()) fx->Play(mb::ParticleScope::WithChildren);
  if (_isLastBonus)
    if (auto* pm = PlayManager::Instance()) pm->EndGame();
  _collided = true;
}

}  // namespace mallowby
