// The brain on the main camera: every frame it places its own object and the Camera's field of view
// at the pose of the live virtual camera, and blends when the live camera changes.
//
// Contract:
// - The first virtual camera a brain shows is a cut. Every later change of the live camera blends
//   position (linear), rotation (slerp) and field of view from the pose shown at that moment to the
//   new camera's pose, which keeps being recomputed so a moving target is tracked during the blend.
//   A change during a blend starts from the blended pose shown then.
// - Blend length: the new camera's blendTime, or defaultBlend when that is negative; 0 cuts. The
//   curve is smoothstep, 3t^2 - 2t^3 (eases in and out with zero speed at both ends; half way at
//   half the time).
// - The frame the change is seen shows the start pose; each later frame adds its delta, so a 2 s
//   blend is half way 1 s after the change and done 2 s after it.
// - Time: scaled by default. Everything the camera frames (the blob, the offset and zoom tweens) runs
//   on scaled time, so when the game is slowed almost to a standstill or frozen (time scale 0 while
//   something covers the game) the blend holds with the world instead of finishing on its own ahead
//   of the scene. Following is unaffected: poses are recomputed every frame whatever the time scale.
//   useUnscaledTime is for shots that must move while game time stands still.
// - With no live camera the brain leaves its object where it is; the next live camera blends from
//   the pose shown last.
// - Works in LateUpdate, after routines and tweens moved targets and offsets; the rig refreshes it
//   again after every LateUpdate (see CameraRig::RefreshBrains). Code that reads the camera in its
//   own LateUpdate may call Refresh() first to see this frame's pose whatever the update order.
#pragma once

#include <cstdint>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace mb {

class Camera;

class CameraBrain final : public Component {
 public:
  static void Describe(TypeBuilder<CameraBrain>& t);  // the scene-file fields

  float defaultBlend = 2;  // seconds
  bool useUnscaledTime = false;

  // Brings the camera to this frame's pose. The blend advances once per frame however often this is
  // called; later calls in the same frame only re-read the targets (and see a change of the live
  // camera made in between).
  void Refresh();

  // The virtual camera shown (or being blended to); null before the first and while none is live.
  VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
  bool IsBlending() const { return _blending; }
  // Raw fraction of the running blend's time, 0..1 (1 when not blending).
  float BlendProgress() const;
  // The pose placed last.
  const CameraPose& ShownPose() const { return _shown; }

  // The blend curve.
  static float Ease(float t);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  Camera* FindCamera();

  Ref<VirtualCamera> _live;
  Ref<Camera> _camera;
  CameraPose _shown;
  CameraPose _blendFrom;
  float _blendElapsed = 0;
  float _blendDuration = 0;
  uint64_t _advancedFrame = 0;
  bool _hasShown = false;
  bool _blending = false;
  bool _reportedNoCamera = false;
};

}  // namespace mb
