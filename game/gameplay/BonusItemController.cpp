// Bonus blocks: the coin multiplier of the run and, for the last block, the end of the run.
#include "game/gameplay/BonusItemController.h"

#include "engine/core/Serialization.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"

namespace mallowby {

void BonusItemController::Describe(mb::TypeBuilder<BonusItemController>& t) {
  t.Field("isLastBonus", &BonusItemController::isLastBonus);
  t.Field("bonusRate", &BonusItemController::bonusRate);
  t.Field("paperShower", &BonusItemController::paperShower);
  t.Field("rateLabel", &BonusItemController::rateLabel);
  t.Field("arch", &BonusItemController::arch);
}

void BonusItemController::OnTriggerEnter(mb::Collider& other) {
  // Anything but the player leaves the block unspent, so a blob or other object passing first does
  // not use up its single reward.
  if (_collided || !other.GetGameObject().CompareTag(tags::kPlayer)) return;
  // Stored before EndGame can run below, so the end of the run already finds this block's rate. It
  // is assigned, not added: after blocks of 2 and 3 the multiplier is 3.
  if (auto* coins = CoinManager::Instance()) coins->bonusRate = bonusRate;
  if (mb::GameObject* shower = paperShower.Get())
    if (auto* fx = shower->GetComponent<mb::ParticleSystem>()) fx->Play(mb::ParticleScope::WithChildren);
  Cheer();
  if (isLastBonus)
    if (auto* pm = PlayManager::Instance()) pm->EndGame();
  _collided = true;
}

// Runs once per block thanks to _collided, so the size and scale read here are the resting ones; a
// second call in mid-swell would settle on a swollen size.
void BonusItemController::Cheer() {
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  if (mb::Label* label = rateLabel.Get()) {
    const float size = label->fontSize;
    mb::Ref<mb::Label> ref(label);
    auto get = [ref] { return ref ? ref->fontSize : 0.0f; };
    auto set = [ref](float v) {
      if (mb::Label* l = ref.Get()) l->fontSize = v;
    };
    // A font size of 40 rises to 64 in 0.15 s, then returns to 40 in 0.35 s, dipping slightly
    // below it on the way.
    tweens->Sequence()
        .Append(tweens->Float(get, set, size * kLabelSwell, kCheerRise).SetEase(mb::Ease::OutCubic))
        .Append(tweens->Float(get, set, size, kCheerSettle).SetEase(mb::Ease::OutBack))
        .SetLink(label->GetGameObject());
  }
  if (mb::GameObject* a = arch.Get()) {
    mb::Transform& tr = a->GetTransform();
    // Scaling the whole vector keeps an unevenly scaled arch in proportion.
    const mb::Vec3 scale = tr.LocalScale();
    tweens->Sequence()
        .Append(tweens->LocalScale(tr, scale * kArchBounce, kCheerRise).SetEase(mb::Ease::OutCubic))
        .Append(tweens->LocalScale(tr, scale, kCheerSettle).SetEase(mb::Ease::OutBounce))
        .SetLink(*a);
  }
}

}  // namespace mallowby
