// One slot of the character strip.
#include "game/ui/SelectableCharacter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenManager.h"
#include "game/ui/UICharacterSelectController.h"

namespace mallowby {

namespace {
constexpr float kFocusSeconds = 0.2f;
constexpr float kSelectedScale = 80;
constexpr float kSelectedZ = -100;
constexpr float kUnselectedScale = 20;
constexpr float kUnselectedZ = -50;

// The unlock's shake: the offset from the starting x of each 0.1 s step, one step after another.
constexpr float kShakeOffsets[] = {10, -8, 6, -4, 2, -1, 1, -1, 1};
constexpr float kShakeStepSeconds = 0.1f;
}  // namespace

void SelectableCharacter::Describe(mb::TypeBuilder<SelectableCharacter>& t) {
  t.Field("title", &SelectableCharacter::_title);
  t.Field("disableMaterial", &SelectableCharacter::_disableMaterial);
  t.Field("defaultMaterial", &SelectableCharacter::_defaultMaterial);
  t.Method("TapCharacter", &SelectableCharacter::TapCharacter);
}

void SelectableCharacter::Awake() {
  mb::GameObject& g = GetGameObject();
  // A renderer on this object wins over one further down.
  mb::MeshRenderer* renderer = g.GetComponent<mb::MeshRenderer>();
  if (!renderer) renderer = g.GetComponentInChildren<mb::MeshRenderer>(true);
  _renderer = renderer;
  _characterSelectController = g.GetComponentInParent<UICharacterSelectController>();
}

void SelectableCharacter::SetCollider(bool enabled) {
  if (auto* box = GetGameObject().GetComponent<mb::BoxCollider>()) box->SetEnabled(enabled);
}

void SelectableCharacter::SetLook(mb::Color material) {
  if (auto* r = _renderer.Get()) r->color = material;
}

void SelectableCharacter::Select() {
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  // An Unselect still under way has to stop here: if its z move ran on, its end would switch the
  // collider back on while this slot is focused.
  _scaleTween.Kill();
  _zTween.Kill();
  _scaleTween = tweens->LocalScale(GetTransform(), kSelectedScale, kFocusSeconds);
  _zTween = tweens->LocalMove(GetTransform(), mb::Axis::Z, kSelectedZ, kFocusSeconds);
  SetCollider(false);
}

void SelectableCharacter::Unselect() {
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  // Without a tween manager nothing changes, the collider included.
  if (!tweens) return;
  _scaleTween.Kill();
  _zTween.Kill();
  _scaleTween = tweens->LocalScale(GetTransform(), kUnselectedScale, kFocusSeconds);
  mb::Ref<SelectableCharacter> self(this);
  // The callback hangs on the z move alone; the scale takes the same 0.2 s, so both have settled
  // when the collider returns. The Ref covers a slot destroyed in the meantime.
  _zTween = tweens->LocalMove(GetTransform(), mb::Axis::Z, kUnselectedZ, kFocusSeconds).OnComplete([self] {
    if (auto* s = self.Get()) s->SetCollider(true);
  });
}

void SelectableCharacter::Active(bool isActive) { SetLook(isActive ? _defaultMaterial : _disableMaterial); }

void SelectableCharacter::ActiveAnimate() {
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  mb::Transform& tr = GetTransform();
  // Read once, so each offset counts from the start and they do not add up: from x = 100 the steps
  // go to 110, 92, 106, 96, 102, 99, 101, 99 and 101.
  const float x0 = tr.LocalPosition().x;
  float delay = 0;
  for (float offset : kShakeOffsets) {
    // All nine steps are queued at once and told apart by delay; the last starts at 0.8 s and ends
    // at 0.9 s, just before the shrink is over.
    tweens->LocalMove(tr, mb::Axis::X, x0 + offset, kShakeStepSeconds).SetDelay(delay);
    delay += kShakeStepSeconds;
  }
  _scaleTween.Kill();
  mb::Ref<SelectableCharacter> self(this);
  // The colour changes at the end of the shrink, when the model has scale 0, so the switch itself
  // is not seen.
  _scaleTween = tweens->LocalScale(tr, 0.0f, 1).SetEase(mb::Ease::InCubic).OnComplete([self] {
    if (auto* s = self.Get()) s->Active(true);
  });
  // These follow the one-second shrink: up to 90 between 1 and 1.2 s, then down to 80 by 1.4 s.
  // The last value must match kSelectedScale, where Select leaves a slot.
  tweens->LocalScale(tr, 90.0f, 0.2f).SetDelay(1).SetEase(mb::Ease::OutCubic);
  tweens->LocalScale(tr, 80.0f, 0.2f).SetDelay(1.2f).SetEase(mb::Ease::InOutCubic);
}

void SelectableCharacter::TapCharacter() {
  if (auto* screen = _characterSelectController.Get()) screen->TapCharacter(GetGameObject());
}

void SelectableCharacter::OnTriggerEnter(mb::Collider& /*other*/) {
  // The other collider is not examined, so whichever trigger contact reaches this slot focuses it.
  if (auto* screen = _characterSelectController.Get()) screen->focused(*this);
}

}  // namespace mallowby
