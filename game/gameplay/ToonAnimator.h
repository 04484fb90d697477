// The player's squash-and-stretch animator: every shape change of the squash wrapper, the grow and
// shrink wobble of the character model, and all of the blob's vertical motion (rise, fall, hover) are
// tween recipes made here. PlayerController decides when each recipe starts.
//
// Tween groups: the shape tweens and the vertical motion share one id (100), so any kill of it stops
// both: a spin freezes a rise or a fall where it is and the blob hovers. The wobble has its own id
// (200) and only replaces itself. Every tween dies with the blob's object.
//
// A spin flattens the wrapper to a tenth of its height and turns it ten times a second, a sixth of a
// turn a frame: as it is, the face is a line and the body a disc whose light stays put. While a spin
// runs the animator therefore adds three cues, none of which touches the recipe's shape or turn:
// the face is counter-scaled so it keeps its own proportions and rides the rim above the disc
// (fading out on the far side of each turn); the model's glossy meshes show a glint fixed to them,
// with a tail over the arc just turned, and are lit as if round so that it shows; and the
// FXController's swirl traces the rim. Every recipe that ends the spin takes the cues away.
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace mallowby {

class ToonAnimator final : public mb::Component {
 public:
  static constexpr int kShapeTweenId = 100;
  static constexpr int kMotionTweenId = 100;
  static constexpr int kWobbleTweenId = 200;

  static void Describe(mb::TypeBuilder<ToonAnimator>& t);  // the scene-file fields

  // Scene-set, as are the shapes, durations and faces (private, below).
  mb::Ref<mb::FaceSprite> faceRenderer;  // may be absent: face changes are then skipped
  // Carries the blob's box collider; its first child is the character model.
  mb::Ref<mb::GameObject> squashWrapper;

  // Flattens the wrapper (charging a jump).
  void Squash();
  // Stretches and rises by the charge of `squashTime` (0.1 .. 1 of _maxHeight); at the top, Fall.
  void Jump(float squashTime);
  // Flattens and whirls ten turns per second for `spinDuraion` seconds; stops any rise or fall.
  void Spin(float spinDuraion);
  // Sinks _maxHeight over _jumpDuration, then 300 more in 0.5 s, until a landing stops it. With
  // `isSquashing` the squashed shape stays.
  void Fall(bool isSquashing);
  // Stops the rise or fall alone, leaving the shape as it is (a landing while still squashed).
  void StopMotion();
  // Squashes by the height fallen since the last Fall, recovers, then idles.
  void Land();
  // 50 s of slow bobbing.
  void Idle();
  // The model wobbles up (Bigger) or down (Smaller) to `size`; the wrapper's box collider and the
  // jump height follow at once.
  void Bigger(float size);
  void Smaller(float size);
  // Adopts the face renderer of a new character model (null keeps none) and shows the normal face.
  void SetFaceRender(mb::FaceSprite* render);

  float FallPointY() const { return _fallPointY; }
  bool IsSquashing() const { return _isSquashing; }
  // The jump height: scene-set, then recomputed from the size by Bigger and Smaller.
  float MaxHeight() const { return _maxHeight; }
  // A full jump's rise, and its fall back to the take-off height: seconds.
  float JumpDuration() const { return _jumpDuration; }
  // A spin's turn is running (its cues are shown).
  bool IsSpinning() const { return _spinning; }

  // The spin cues: the glint's strength on the model's glossy meshes and its tail in radians (about
  // the up axis, behind the glint); the least height of the face's centre above the blob's base while
  // it spins, in units of the size, so that the face shows above the flattened body.
  static constexpr float kSpinGlint = 1.0f;
  static constexpr float kSpinGlintTrail = 2.4f;
  static constexpr float kSpinFaceLift = 0.3f;
  static constexpr size_t kSpinMeshRoom = 32;  // more meshes than any character's model has

  // The jump charge k = 0.1 + 0.9 * clamp(squashTime / squashDuration, 0, 1).
  static float Charge(float squashTime, float squashDuration);
  // The jump height for a size: 2 * size + 10 with controllable jumping, else 2 * size + 7.
  static float MaxHeightFor(float size, bool controllableJumping);

  void Start() override;

 private:
  void SetFace(mb::FaceExpression face);
  void Resize(float size, bool grow);
  mb::Transform* Wrapper() const;
  mb::Transform* Model() const;
  // The spin cues on and off (see the top of this file), and their frame-by-frame part while the
  // spin's sequence runs: the face undoes the wrapper's current squash.
  void BeginSpinCues(float turnDegrees);
  void FollowSpin();
  void EndSpinCues();

  // Scene-set.
  mb::Vec3 _squashedScale{2, 0.1f, 2};
  mb::Vec3 _spinScale{2, 0.1f, 2};
  float _squashDuration = 0.25f;  // also the hold time of a full jump
  mb::Vec3 _stretchedScale{0.2f, 2, 0.2f};
  float _jumpDuration = 0.4f;
  float _maxHeight = 10;
  mb::FaceExpression _faceNormal = mb::FaceExpression::Normal;
  mb::FaceExpression _faceSquash = mb::FaceExpression::Squash;
  mb::FaceExpression _faceStretch = mb::FaceExpression::Stretch;

  float _fallPointY = 0;
  bool _isSquashing = false;
  mb::Tween _rise;
  mb::Sequence _fall;
  bool _spinning = false;
  float _spinTrail = 0;
  std::vector<mb::Ref<mb::MeshRenderer>> _spinBodies;  // the model's glossy meshes, glinting
  std::vector<mb::MeshRenderer*> _spinMeshes;          // scratch: kept so that a spin allocates nothing
  mb::Ref<mb::FaceSprite> _spinFace;
  mb::Vec3 _spinFaceScale;
  mb::Vec3 _spinFacePosition;
  float _spinFaceInk = 1;    // the face's own alphas, given back when the spin ends
  float _spinFaceCheek = 1;
  int _hashSquash = kShapeTweenId;
  int _hashPos = kMotionTweenId;
  int _hashBigger = kWobbleTweenId;
};

}  // namespace mallowby
