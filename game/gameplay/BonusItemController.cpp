// Bonus blocks: the coin multiplier of the run and, for the last block, the end of the run.
#include "game/gameplay/BonusItemController.h"

#include "engine/core/Serialization.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"

namespace mallowby {

// A block answers only the player's first contact: it hands its rate to the coin manager, starts
// the confetti and, if it is the last block, ends the run. A missing manager or effect skips only
// its own step.
void BonusItemController::Describe(mb::TypeBuilder<BonusItemController>& t) {
  t.Field("isLastBonus", &BonusItemController::isLastBonus);
  t.Field("bonusRate", &BonusItemController::bonusRate);
  t.Field("paperShower", &BonusItemController::paperShower);
}

void BonusItemController::OnTriggerEnter(mb::Collider& other) {
  if (_collided || !other.GetGameObject().CompareTag(tags::kPlayer)) return;
  // Replaces the rate instead of multiplying it: after blocks of 2 and then 3 the rate is 3.
  if (auto* coins = CoinManager::Instance()) coins->bonusRate = bonusRate;
  if (mb::GameObject* shower = paperShower.Get())
    if (auto* fx = shower->GetComponent<mb::ParticleSystem>()) fx->Play(mb::ParticleScope::WithChildren);
  if (isLastBonus)
    if (auto* pm = PlayManager::Instance()) pm->EndGame();
  _collided = true;
}

}  // namespace mallowby
