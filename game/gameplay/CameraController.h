// The camera rig of a level: sits on the main camera and steers two virtual cameras that follow and
// look at the player's blob. The home camera frames the blob from its scene-set direction at a distance
// proportional to the size; the play camera follows from the side or the three-quarter view (stored
// "QuarterOn") and moves back and up as the blob grows, swings wide at stop signs and at the goal, and
// zooms its lens on squash and jump. Every offset target also places the fog at a fixed range beyond
// the camera.
//
// Tween groups: 312 for every offset move (shared by both cameras, so a later move replaces a running
// one wherever it runs) and 315 for the lens. Moves last 0.5 s, quadratic ease-out, and die with the
// virtual camera they move.
//
// Start-up must run before the player's (which calls FirstPlace and Idle with the values computed
// here); the level scene lists the rig before the player. Should the player come first anyway, the
// first call of FirstPlace or Idle runs the rig's start-up itself.
#pragma once

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/StageRoles.h"

namespace mallowby {

class CameraController final : public StageCamera {
 public:
  static constexpr int kOffsetTweenId = 312;
  static constexpr int kZoomTweenId = 315;
  static constexpr float kMoveSeconds = 0.5f;

  static void Describe(mb::TypeBuilder<CameraController>& t);  // the scene-file fields

  // Scene-set, as are the rates of moving back per size (private, below).
  mb::Ref<mb::VirtualCamera> vCamPlaying;
  mb::Ref<mb::VirtualCamera> vCamPlayer;
  // The play camera's follow offsets at size 1.
  mb::Vec3 sideCameraPos{};
  mb::Vec3 quarterCameraPos{};

  // 1: play camera live, 0: home camera live; any other value keeps the priorities. Always resets the
  // play camera to its view's base offset at once.
  void ChangeActiveCamera(int num);
  // Moves the play camera to the stored view's framing for `size` (the goal framing once the goal
  // was reached). `posY` is accepted and not used.
  void SetOffsetWithAnimation(float size, float posY);
  // The goal framing: the other view than the stored one.
  void TurnToSide(float size);
  // The doubled three-quarter framing, whatever the stored view.
  void StopArea(float size);
  // The home camera far out (20 x size along its direction), at once.
  void FirstPlace(float size);
  // The home camera glides to 7 x size along its direction.
  void Idle(float size) override;
  // Narrows the play camera's lens by 2 degrees over 2 s.
  void ZoomIn();
  // Widens it to 2 degrees above the start-up lens over 0.5 s.
  void ZoomOut();

  // The targets the operations above move to, from the current fields and stored view.
  mb::Vec3 PlayFraming(float size) const;
  mb::Vec3 GoalFraming(float size) const;
  mb::Vec3 StopFraming(float size) const;
  mb::Vec3 HomeFraming(float size, float distancePerSize) const;
  // The stored "QuarterOn" (1: three-quarter view, otherwise side view; absent reads 0).
  static int StoredView();

  mb::Vec3 FirstOffset() const { return _firstOffset; }
  mb::Vec3 FirstStartOffset() const { return _firstStartOffset; }
  mb::Vec3 ForwardStart() const { return _forwardStart; }
  float FirstFieldOfView() const { return _firstFieldOfView; }
  bool IsGoaled() const { return _isGoaled; }
  // The fog range chosen last (also written to the world's RenderSettings when there is one).
  float FogStart() const { return _fogStart; }
  float FogEnd() const { return _fogEnd; }

  void Awake() override;
  void Start() override;

 private:
  void Initialize();
  void ApplyFog(float offsetZ);
  void MoveOffset(mb::VirtualCamera& camera, mb::Vec3 target);
  void MoveLens(float fieldOfView, float seconds);

  // Scene-set. Units the view moves back (and half of it up) per unit of size above 1.
  float _backPosRate = 4;
  // Units the side view moves back per unit of size above 1.
  float _sidePosRate = 4;
  mb::Vec3 _firstOffset{};
  mb::Vec3 _firstStartOffset{};
  mb::Vec3 _forwardStart{};
  float _firstFieldOfView = 0;
  bool _isGoaled = false;
  float _fogStartDistance = 100;
  float _fogEndDistance = 300;
  float _fogStart = 0;
  float _fogEnd = 0;
  bool _initialized = false;
};

}  // namespace mallowby
