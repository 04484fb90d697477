// The player's blob: walks along world +x at a size-dependent speed and reports the distance, turns
// touches into squash, jump, spin and fall, keeps the ground and air flags, grows and shrinks on
// blob contacts through PlayManager.CurrentSize (ending the run below 0.5), and carries out the
// stage coordinator's commands (walk, stop, continue, reset, change character).
//
// There is no gravity: all vertical motion is ToonAnimator's tweens; landings arrive from the
// ground probe (OnGround) after all objects moved, contacts from the contact volume's forwarder.
//
// Expected hierarchy: this object carries PlayerController and ToonAnimator; its first child is the
// contact volume (tag "Player", PlayerColliderController, layer switched to "Invincible" while the blob
// is destroyed or blinking); squashWrapper carries the box collider the animator sizes and has the
// character model as its first child (the player prefab makes the wrapper the contact volume, so the
// volume grows with the blob); a child carries the ground probe (RayCollider).
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/StageRoles.h"

namespace mb {
class Collider;
class FaceSprite;
class MeshRenderer;
class Transform;
}  // namespace mb

namespace mallowby {

class ToonAnimator;
class CameraController;
class FXController;

class PlayerController final : public StagePlayer {
 public:
  static void Describe(mb::TypeBuilder<PlayerController>& t);  // the scene-file fields

  // Scene-set.
  float speed = 1;  // base walking speed, units per second
  mb::Ref<mb::GameObject> squashWrapper;

  // Start of a run and reset (true), leaving a stop sign (false): walks at `speed`, detached from any
  // parent; `enableFX` switches the walking dust.
  void Walk(bool enableFX) override;
  // Walks on until x >= posX, then stands with `parent` (null: none) as its parent.
  void Stop(float posX, mb::Transform* parent) override;
  // Continues a failed run: the run's starting size, walking, 1.2 s of blinking while invincible.
  void Reborn() override;
  // Back to the start with the current size (the caller walks it again).
  void SetFirstPos() override;
  void IncreaseSize(float sizeDiff) override;
  // Replaces the character model by the catalogue's player model for `id`.
  void ChangeCharacter(const std::string& id) override;
  // Squash on the ground, spin once per airborne phase.
  void TouchDownAction() override;
  // Jump after a squash, fall during a spin, otherwise nothing.
  void TouchUpAction();
  // The ground probe crossed `ground`; a landing when airborne and moving down.
  void OnGround(mb::GameObject& ground);
  // The contact volume entered / left `other`: blob contacts / leaving the top of a "Ground" volume.
  void HandleTriggerEnter(mb::Collider& other);
  void HandleTriggerExit(mb::Collider& other);

  // 1 + clamp(size / 20, 0, 1).
  static float SpeedFactor(float size);

  bool IsTouching() const { return _isTouching; }
  float Power() const { return _power; }
  float Size() const { return _size; }
  float CurrentSpeed() const { return _currentSpeed; }
  bool IsGrounded() const { return _isGrounded; }
  bool IsSpinning() const { return _isSpinning; }
  bool IsSpined() const { return _isSpined; }
  bool IsSquashing() const { return _isSquashing; }
  float FirstPositionX() const { return _firstPositionX; }
  float FirstSize() const { return _firstSize; }
  bool IsGoal() const { return _isGoal; }
  float SpinDuration() const { return _spinDuration; }  // seconds a spin hovers at most
  mb::GameObject* Ground() const { return _ground.Get(); }

  void Start() override;
  void Update() override;
  void LateUpdate() override;

 private:
  void Land();
  // Grounded above 0: the blob's y follows the ground it landed on (a platform moving up or down).
  void RideGround();
  mb::Routine LateStart();
  mb::Routine SpinTimer();
  mb::Routine ColliderTimer();
  void ShowModel(bool visible);
  mb::Routine StopAtPos(float x, mb::Ref<mb::GameObject> parent);
  void SetContactLayer(const char* layerName);
  void SetBlobY(float y);
  void SetCurrentSize(float size);
  void ContactLabel(mb::GameObject& other);
  // Another "Ground" volume that the contact volume still stands in, other than `left`; null: none.
  mb::GameObject* GroundStillHolding(const mb::GameObject& left);
  // The tutorial director's gates; every touch acts when there is none.
  bool TutorialTouchDown(bool isGround);
  bool TutorialTouchUp(bool isGround);

  // The effects controller on this object: the walking dust (sized with the blob), the landing puff
  // and the crash burst; SetFXWalk hands it the dust of a new character model (`model`'s first
  // particle system). Play/StopFXWalk drive the dust directly.
  void SetFXWalkActive(bool enable);
  void SetSizeFXWalk(float size);
  void PlayFXLand();
  void PlayFXCrash();
  void PlayFXWalk();
  void StopFXWalk();
  void SetFXWalk(mb::GameObject& model);
  // The blob's sounds on the audio manager's player channel (squash, jump, spin, land) and block
  // channel (bigger, smaller, crash); StopPlayerSound cuts the player channel's sound.
  void PlaySquash();
  void PlayJump();
  void PlaySpin();
  void PlayLand();
  void PlayBigger();
  void PlaySmaller();
  void PlayCrash();
  void StopPlayerSound();
  // Removes the touched blob's numeric size label (isNum mode), through the screen router.
  void DestroyBlobSize(mb::Transform& tr);

  float _spinDuration = 2;  // scene-set, seconds
  mb::Ref<ToonAnimator> _toonAnimator;
  mb::Ref<CameraController> _cameraController;
  mb::Ref<FXController> _fxController;
  bool _isTouching = false;
  float _power = 1.0f / 60.0f;
  float _lastPosY = 0;
  float _size = 1;
  // Scratch lists of ShowModel (kept so a blink allocates nothing once they have grown).
  std::vector<mb::MeshRenderer*> _modelRenderers;
  std::vector<mb::FaceSprite*> _modelFaces;
  // Grounds under the blob when it leaves one (kept so that the query allocates nothing).
  static constexpr size_t kGroundQueryRoom = 16;
  std::vector<mb::Collider*> _touching;
  float _currentSpeed = 1;
  bool _isGrounded = true;
  bool _isSpinning = false;
  bool _isSpined = false;
  bool _isSquashing = false;
  bool _isFalling = false;
  float _firstPositionX = 0;
  float _firstSize = 1;
  bool _isGoal = false;
  mb::Ref<mb::GameObject> _ground;
  mb::RoutineHandle _spinTimer;  // the running spin's timer; empty when no spin is timed
};

}  // namespace mallowby
