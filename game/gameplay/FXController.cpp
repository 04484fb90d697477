// The blob's particle effects.
#include "game/gameplay/FXController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace mallowby {

namespace {

// How long a spawned effect lives: longer than any of the game's one-shot effects lasts.
constexpr float kSpawnedLifetime = 5.0f;

// The swirl's template when the scene names none.
constexpr const char* kDefaultSpinEffect = "SpinSwirl";
// Sparkles per radian of the swept arc (a sixth of a turn a frame: some ten a frame), and at most
// this many in one frame whatever the turn.
constexpr float kSpinSparklesPerRadian = 9.5f;
constexpr int kSpinSparklesPerFrame = 24;
// Where they are born: just outside the rim of the model's flattened body (the body is 1 across at
// scale 1, times the wrapper's scale), a little above its middle; in units of the blob's size.
constexpr float kSpinRimRadius = 0.55f;
constexpr float kSpinMinHeight = 0.12f;

constexpr float kPi = 3.14159265f;

}  // namespace

void FXController::Describe(mb::TypeBuilder<FXController>& t) {
  t.Field("fxCrash", &FXController::_fxCrash);
  t.Field("fxLand", &FXController::_fxLand);
  t.Field("fxBigger", &FXController::_fxBigger);
  t.Field("fxSmaller", &FXController::_fxSmaller);
  t.Field("fxGetCoin", &FXController::_fxGetCoin);
  t.Field("squashWrapper", &FXController::_squashWrapper);
  t.Field("fxWalk", &FXController::_fxWalk);
  t.Field("fxSpin", &FXController::_fxSpin);
}

void FXController::Awake() {
  _lateCallback = GetWorld().AddStageCallback(mb::FrameStage::Late, [this] { PlayPending(); });
}

void FXController::Start() {
  mb::Transform* parent = GetTransform().Parent();
  for (mb::ParticleSystem* fx : {_fxCrash.Get(), _fxLand.Get()})
    if (fx) fx->GetTransform().SetParent(parent, true);
  if (!_fxSpin && GetWorld().Assets().HasPrefab(kDefaultSpinEffect)) _fxSpin = GetWorld().LoadPrefab(kDefaultSpinEffect);
  // The swirl is made with the player, stopped, so that the first spin of a run creates nothing.
  if (_fxSpin && !_fxSpinSystem.Get())
    if (mb::GameObject* copy = GetWorld().Instantiate(_fxSpin, &GetTransform())) {
      _fxSpinSystem = copy->GetComponent<mb::ParticleSystem>();
      if (mb::ParticleSystem* fx = _fxSpinSystem.Get(); fx && fx->IsPlaying())
        fx->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::ClearParticles);
    }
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
  TraceSpin();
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

mb::ParticleSystem* FXController::FXSpin() const { return _fxSpinSystem.Get(); }

float FXController::WrapperTurn() const {
  const mb::GameObject* wrapper = _squashWrapper.Get();
  if (!wrapper) return 0;
  const mb::Vec3 right = wrapper->GetTransform().Rotation() * mb::Vec3::Right();
  return std::atan2(right.z, right.x);
}

void FXController::SetFXSpinActive(bool enable) {
  mb::ParticleSystem* fx = _fxSpinSystem.Get();
  if (!fx && enable && _fxSpin) {
    // A child of the player, which neither turns nor squashes: the swirl places itself on the rim.
    if (mb::GameObject* copy = GetWorld().Instantiate(_fxSpin, &GetTransform())) {
      fx = copy->GetComponent<mb::ParticleSystem>();
      _fxSpinSystem = fx;
    }
  }
  if (!fx) return;
  if (enable) {
    _spinTurn = WrapperTurn();
    fx->Play(mb::ParticleScope::WithChildren);
  } else {
    fx->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::KeepParticles);
  }
}

void FXController::TraceSpin() {
  mb::ParticleSystem* fx = _fxSpinSystem.Get();
  if (!fx || !fx->IsPlaying()) return;
  const mb::GameObject* wrapper = _squashWrapper.Get();
  const mb::Transform* model = wrapper ? wrapper->GetTransform().GetChild(0) : nullptr;
  // A crash hides the model while its spin runs on: nothing is left to trace.
  const mb::MeshRenderer* body = model ? model->GetGameObject().GetComponentInChildren<mb::MeshRenderer>() : nullptr;
  if (!body || !body->Enabled()) return;

  const float turn = WrapperTurn();
  float swept = turn - _spinTurn;
  swept -= 2 * kPi * std::floor(swept / (2 * kPi) + 0.5f);  // the shorter way: under half a turn a frame
  _spinTurn = turn;
  const int count = std::min(kSpinSparklesPerFrame, static_cast<int>(std::ceil(std::fabs(swept) * kSpinSparklesPerRadian)));
  if (count <= 0) return;

  const float s = EffectScale();
  const mb::Vec3 shape = wrapper->GetTransform().LocalScale();
  const float radius = kSpinRimRadius * std::max(shape.x, shape.z) * s;
  const float height = std::max(0.5f * shape.y, kSpinMinHeight) * s;
  const mb::Vec3 centre = GetTransform().Position();
  mb::Transform& emitter = fx->GetTransform();
  emitter.SetLocalScale({s, s, s});
  // Spread over the arc from where the rim was last frame to where it is now.
  for (int i = 1; i <= count; ++i) {
    const float a = turn - swept * static_cast<float>(count - i) / static_cast<float>(count);
    emitter.SetPosition(centre + mb::Vec3{radius * std::cos(a), height, radius * std::sin(a)});
    fx->Emit(1);
  }
}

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
