// The blob's particle effects.
#include "game/gameplay/FXController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"

namespace mallowby {

namespace {

// How long a spawned effect lives: longer than any of the game's one-shot effects lasts.
constexpr float kSpawnedLifetime = 5.0f;

}  // namespace

void FXController::Describe(mb::TypeBuilder<FXController>& t) {
  t.Field("fxCrash", &FXController::_fxCrash);
  t.Field("fxLand", &FXController::_fxLand);
  t.Field("fxBigger", &FXController::_fxBigger);
  t.Field("fxSmaller", &FXController::_fxSmaller);
  t.Field("fxGetCoin", &FXController::_fxGetCoin);
  t.Field("squashWrapper", &FXController::_squashWrapper);
  t.Field("fxWalk", &FXController::_fxWalk);
}

void FXController::Awake() {
  _lateCallback = GetWorld().AddStageCallback(mb::FrameStage::Late, [this] { PlayPending(); });
}

void FXController::Start() {
  mb::Transform* parent = GetTransform().Parent();
  for (mb::ParticleSystem* fx : {_fxCrash.Get(), _fxLand.Get()})
    if (fx) fx->GetTransform().SetParent(parent, true);
}

void FXController::OnDestroy() {
  if (_lateCallback) GetWorld().RemoveStageCallback(_lateCallback);
  _lateCallback = 0;
}

float FXController::EffectScale() const {
  const mb::GameObject* wrapper = _squashWrapper.Get();
  const mb::Transform* model = wrapper ? wrapper->GetTransform().GetChild(0) : nullptr;
  return model ? model->LocalScale().x : 1.0f;
}

void FXController::PlayAtPlayer(mb::ParticleSystem* fx, bool& pending) {
  if (!fx) return;
  const float s = EffectScale();
  fx->GetTransform().SetLocalScale({s, s, s});
  pending = true;
}

void FXController::PlayPending() {
  const mb::Vec3 at = GetTransform().Position();
  auto play = [&at](mb::ParticleSystem* fx, bool& pending) {
    if (!pending) return;
    pending = false;
    if (!fx) return;
    fx->GetTransform().SetPosition(at);
    // A one-shot effect still playing from the last time would ignore Play: starting its cycle over
    // gives every landing its own puff, while the last one's particles finish where they are.
    fx->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::KeepParticles);
    fx->Play(mb::ParticleScope::WithChildren);
  };
  play(_fxCrash.Get(), _crashPending);
  play(_fxLand.Get(), _landPending);
}

void FXController::PlayFXCrash() { PlayAtPlayer(_fxCrash.Get(), _crashPending); }
void FXController::PlayFXLand() { PlayAtPlayer(_fxLand.Get(), _landPending); }

void FXController::SetSizeFXWalk(float size) {
  mb::ParticleSystem* fx = _fxWalk.Get();
  if (!fx) return;
  fx->startSize.min = 0.3f * size;
  fx->startSize.max = 0.5f * size;
  fx->shapeScale = {size, size, size};
}

void FXController::SetFXWalkActive(bool enable) {
  mb::ParticleSystem* fx = _fxWalk.Get();
  if (!fx) return;
  if (enable)
    fx->Play(mb::ParticleScope::WithChildren);
  else
    fx->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::KeepParticles);
}

void FXController::SetFXWalk(mb::ParticleSystem* fx) { _fxWalk = fx; }
mb::ParticleSystem* FXController::FXWalk() const { return _fxWalk.Get(); }
mb::ParticleSystem* FXController::FXCrash() const { return _fxCrash.Get(); }
mb::ParticleSystem* FXController::FXLand() const { return _fxLand.Get(); }

void FXController::Spawn(const mb::Prefab& prefab, const char* what, mb::Vec3 position, float scale) {
  if (!prefab) {
    mb::Log::Warning(std::string("[FXController] ") + GetGameObject().Name() + " has no " + what + " effect");
    return;
  }
  mb::World& world = GetWorld();
  mb::GameObject* copy = world.Instantiate(prefab, position, mb::Quat{});
  if (!copy) return;
  copy->GetTransform().SetLocalScale({scale, scale, scale});
  if (auto* fx = copy->GetComponent<mb::ParticleSystem>()) fx->Play(mb::ParticleScope::WithChildren);
  world.Destroy(copy, kSpawnedLifetime);
}

void FXController::PlayFXBigger(mb::Vec3 position) { Spawn(_fxBigger, "growth", position, EffectScale()); }
void FXController::PlayFXSmaller(mb::Vec3 position) { Spawn(_fxSmaller, "shrink", position, EffectScale()); }
void FXController::PlayFXGetCoin(mb::Vec3 position) { Spawn(_fxGetCoin, "coin", position, 1); }
void FXController::PlayFXGetKey(mb::Vec3 position) { Spawn(_fxGetCoin, "coin", position, EffectScale()); }

}  // namespace mallowby
