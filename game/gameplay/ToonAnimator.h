// The player's squash-and-stretch animator: every shape change of the squash wrapper, the grow and
// shrink wobble of the character model, and all of the blob's vertical motion (rise, fall, hover) are
// tween recipes made here. PlayerController decides when each recipe starts.
//
// Tween groups: the shape tweens and the vertical motion share one id (100), so any kill of it stops
// both: a spin freezes a rise or a fall where it is and the blob hovers. The wobble has its own id
// (200) and only replaces itself. Every tween dies with the blob's object.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/FaceSprite.h"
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
  int _hashSquash = kShapeTweenId;
  int _hashPos = kMotionTweenId;
  int _hashBigger = kWobbleTweenId;
};

}  // namespace mallowby
