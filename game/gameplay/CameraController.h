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
// Feel of the play camera (where the rules above leave room):
// - With a play focus set, the play camera follows and looks at that point instead of the blob
//   itself. The rig places it after everything moved each frame: under the blob on the ground, and
//   in the air lowered towards the ground beneath the blob and drawn back along the view, so that a
//   full jump keeps both the ground and the blob in the frame. Without one it follows the blob.
// - With a glide time set, taking over from the home camera is a glide of the play camera's own
//   offset and lens from the home pose to the play framing, always looking at the blob; the main
//   camera cuts to it (the play camera's blend time is 0), so the blob never drifts off screen as it
//   would in a blend that starts from a standing pose.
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
  // Optional: the point the play camera follows and looks at (see above).
  mb::Ref<mb::GameObject> playFocus;
  // Seconds of the glide from the home pose when a run starts; 0 leaves it to the brain's blend.
  float playGlideSeconds = 0;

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
  // The play focus's placement last frame: how far it hangs below the blob and sits back along the
  // view, and the ground height it measured from.
  float FocusDrop() const { return _focusDrop; }
  float FocusPullBack() const { return _pullBack; }
  float GroundReference() const { return _groundRef; }

  // How far the play camera has to stand from its focus so that a blob `height` above the ground,
  // `bodyHeight` tall, and the ground beneath it fit the frame, seen along `offset` through a
  // vertical field of view of `fieldOfView` degrees; and how far below the blob the focus hangs.
  static float FramingDistance(mb::Vec3 offset, float fieldOfView, float height, float bodyHeight);
  static float FocusDropFor(float height, float bodyHeight);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // After everything moved: places the play focus, runs a pending glide, and shows the result.
  void LateStep();
  void PlaceFocus();
  void StartGlide();
  mb::GameObject* FocusTarget() const;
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
  bool _glidePending = false;
  bool _hasGround = false;
  float _groundRef = 0;
  float _focusDrop = 0;
  float _pullBack = 0;
  int _lateCallback = 0;
};

}  // namespace mallowby
