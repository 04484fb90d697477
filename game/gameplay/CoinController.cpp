// Coins: spin, pickup and burst.
#include "game/gameplay/CoinController.h"

#include "engine/audio/Haptics.h"
#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/core/AudioManager.h"
#include "game/core/ScreenRouter.h"
#include "game/economy/CoinManager.h"

namespace mallowby {

void CoinController::Describe(mb::TypeBuilder<CoinController>& t) {
  t.Field("value", &CoinController::value);
  t.Field("fxCrash", &CoinController::fxCrash);
}

void CoinController::Start() {
  if (auto* tweens = GetWorld().Get<mb::TweenManager>()) {
    mb::Transform& tr = GetTransform();
    tweens->LocalRotate(tr, tr.LocalEulerAngles() + mb::Vec3{0, 360, 0}, 5.0f)
        .SetLoops(-1, mb::LoopType::Restart)
        .SetLink(GetGameObject());
  }
  AddCoinHUD();
  // A crash moves the effect under the parent before the object itself goes at the end of the frame:
  // the parent's list keeps room for a few of them, so that a crash allocates nothing.
  if (mb::Transform* parent = GetTransform().Parent(); parent && fxCrash.Get())
    parent->ReserveChildren(parent->ChildCount() + kCrashRoom);
}

void CoinController::Crash() {
  mb::World& world = GetWorld();
  if (mb::ParticleSystem* fx = fxCrash.Get()) {
    mb::GameObject& fxObject = fx->GetGameObject();
    fxObject.GetTransform().SetParent(GetTransform().Parent(), true);
    fx->Play(mb::ParticleScope::WithChildren);
    world.Destroy(&fxObject, 5.0f);
  }
  world.Destroy(&GetGameObject());
}

// Any entering volume collects the coin; the layer settings decide which volumes can reach it.
// A coin destroyed at the end of this frame could still hear a second volume now: it pays once.
void CoinController::OnTriggerEnter(mb::Collider&) {
  if (_collected) return;
  _collected = true;
  Crash();
  PlayGetCoin();
  if (auto* haptics = GetWorld().Get<mb::Haptics>()) haptics->LightTap();
  ShowGotCoin(GetTransform().Position());
  if (auto* coins = CoinManager::Instance()) {
    coins->earnedCoin = coins->earnedCoin + 1;
    coins->AddCoin(1);
  }
}

// The HUD's coin flights: each coin adds its icon once when it is created, and a pickup flies it from
// the coin's place to the coin counter.
void CoinController::AddCoinHUD() {
  if (auto* screens = GetWorld().Get<ScreenRouter>()) screens->AddCoinHUD();
}
void CoinController::PlayGetCoin() {
  if (auto* audio = AudioManager::Instance()) audio->PlayGetCoin();
}
void CoinController::ShowGotCoin(mb::Vec3 targetPos) {
  if (auto* screens = GetWorld().Get<ScreenRouter>()) screens->ShowGotCoin(targetPos);
}

}  // namespace mallowby
