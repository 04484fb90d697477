// The blob's particle effects, on the player object: the crash burst and the landing puff (played
// where the blob is, then left behind), the walking dust that trails it (sized to the blob), and
// short-lived effects spawned at a position, and the swirl that traces a spin.
//
// The effects' scale s is the character model's local x-scale (the first child of squashWrapper):
// the blob's displayed size, which lags the run's size while a grow or shrink wobble runs.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Serialization.h"

namespace mb {
class ParticleSystem;
}

namespace mallowby {

class FXController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<FXController>& t);  // the scene-file fields

  // The burst of a destroyed blob / the puff of a landing: scaled by s now, then placed at the
  // player's position and played with their child systems at the end of this frame's late step.
  // A landing snaps the blob onto the ground only after it has played its effects, and the long leg
  // of a fall leaves the blob up to a frame's fall (some ten units) below that ground until then;
  // the particles are born in the next frame, so waiting costs nothing.
  void PlayFXCrash();
  void PlayFXLand();
  // Dust particles between 0.3 × size and 0.5 × size from an emitter scaled by size; the other
  // particle settings stay as the model's dust has them.
  void SetSizeFXWalk(float size);
  // Plays or stops the walking dust (live particles finish their lives).
  void SetFXWalkActive(bool enable);
  // The walking dust of the current character model (null: none).
  void SetFXWalk(mb::ParticleSystem* fx);
  mb::ParticleSystem* FXWalk() const;
  // Copies of the effect templates at `position`, no rotation, removed 5 s later: the growth and
  // shrink effects and the key effect (the coin template) scaled by s, the coin effect unscaled.
  void PlayFXBigger(mb::Vec3 position);
  void PlayFXSmaller(mb::Vec3 position);
  void PlayFXGetCoin(mb::Vec3 position);
  void PlayFXGetKey(mb::Vec3 position);
  // The spin swirl (ToonAnimator starts it with a spin and stops it when the spin ends): sparkles
  // born round the blob's rim along the arc that the squash wrapper's turn sweeps in each frame, left
  // in the world and fading fast, so they draw a comet that runs round the blob ahead of its tail.
  // At ten turns a second a frame shows a sixth of a turn, too much for the eye to follow a body;
  // the unbroken arc says which way it went. Stopping leaves the live sparkles to fade.
  void SetFXSpinActive(bool enable);
  // The swirl's particle system (made from the fxSpin template at the first spin), or null.
  mb::ParticleSystem* FXSpin() const;

  // s, or 1 while the wrapper has no model.
  float EffectScale() const;
  mb::ParticleSystem* FXCrash() const;
  mb::ParticleSystem* FXLand() const;

  // Moves the crash and land effects out to the player's parent, so that they stay where they were
  // played instead of travelling with the blob. Without an fxSpin template the effect prefab
  // "SpinSwirl" serves, when the assets have it.
  void Start() override;
  void Awake() override;
  void OnDestroy() override;

 private:
  void PlayAtPlayer(mb::ParticleSystem* fx, bool& pending);
  void PlayPending();
  // Turn of the squash wrapper about the up axis, in radians (the angle of its +x in the xz plane).
  float WrapperTurn() const;
  // Emits the swirl's sparkles along the arc swept since the last frame.
  void TraceSpin();
  void Spawn(const mb::Prefab& prefab, const char* what, mb::Vec3 position, float scale);

  mb::Ref<mb::ParticleSystem> _fxCrash;
  mb::Ref<mb::ParticleSystem> _fxLand;
  mb::Prefab _fxBigger;
  mb::Prefab _fxSmaller;
  mb::Prefab _fxGetCoin;
  mb::Ref<mb::GameObject> _squashWrapper;
  mb::Ref<mb::ParticleSystem> _fxWalk;
  mb::Prefab _fxSpin;
  mb::Ref<mb::ParticleSystem> _fxSpinSystem;
  float _spinTurn = 0;  // the wrapper's turn when the swirl last emitted
  bool _crashPending = false;
  bool _landPending = false;
  int _lateCallback = 0;
};

}  // namespace mallowby
