// The main camera's brain: live virtual camera selection, cuts and blends.
#include "engine/camera/CameraBrain.h"

#include "engine/camera/Camera.h"
#include "engine/camera/CameraRig.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/Time.h"

namespace mb {

// Places its object and Camera at the pose of the live virtual camera. Refresh advances the blend
// clock, asks the rig for the live camera, starts a cut or blend if it differs from _live, and
// then writes the result. The pose kept in _shown becomes _blendFrom at the next change, so it is
// stored last.
void CameraBrain::Describe(TypeBuilder<CameraBrain>& t) {
  t.Field("defaultBlend", &CameraBrain::defaultBlend);
  t.Field("useUnscaledTime", &CameraBrain::useUnscaledTime);
}

float CameraBrain::Ease(float t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}

float CameraBrain::BlendProgress() const {
  return _blending && _blendDuration > 0 ? Clamp01(_blendElapsed / _blendDuration) : 1;
}

void CameraBrain::Awake() { FindCamera(); }

void CameraBrain::OnEnable() { CameraRig::Of(GetWorld()).Add(*this); }

void CameraBrain::OnDisable() {
  if (CameraRig* rig = CameraRig::Find(GetWorld())) rig->Remove(*this);
}

void CameraBrain::LateUpdate() { Refresh(); }

// Looks again on each call until a Camera is found, but logs its absence only once.
Camera* CameraBrain::FindCamera() {
  if (Camera* c = _camera.Get()) return c;
  if (Camera* c = GetGameObject().GetComponent<Camera>()) {
    _camera = c;
    return c;
  }
  if (!_reportedNoCamera) {
    _reportedNoCamera = true;
    Log::Error("[CameraBrain] '" + GetGameObject().Path() + "' has no Camera; only its transform is placed");
  }
  return nullptr;
}

void CameraBrain::Refresh() {
  const Time& time = GetTime();
  // Advancing before the selection below means a blend started in this call keeps elapsed time 0.
  if (time.frameCount != _advancedFrame) {
    _advancedFrame = time.frameCount;
    if (_blending) _blendElapsed += useUnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
  }

  VirtualCamera* live = CameraRig::Of(GetWorld()).LiveCamera();
  if (!live) {
    // Nothing to show: stay put, and blend from here when a camera comes back.
    _live.Reset();
    _blending = false;
    // _shown and _hasShown stay, and with _live reset even the same camera returning counts as a
    // change.
    return;
  }
  if (live != _live.Get()) {
    float duration = live->blendTime >= 0 ? live->blendTime : defaultBlend;
    _blending = _hasShown && duration > 0;
    if (_blending) {
      _blendFrom = _shown;
      _blendElapsed = 0;
      _blendDuration = duration;
    }
    _live = live;
  }

  CameraPose pose = live->Pose();
  if (_blending) {
    if (_blendElapsed >= _blendDuration) {
      _blending = false;
    } else {
      // With field of view going from 60 to 40 over 2 s, at 0.5 s the fraction 0.25 eases to
      // 0.15625 and gives 56.875.
      float e = Ease(_blendElapsed / _blendDuration);
      pose.position = Lerp(_blendFrom.position, pose.position, e);
      pose.rotation = Slerp(_blendFrom.rotation, pose.rotation, e);
      pose.fieldOfView = Lerp(_blendFrom.fieldOfView, pose.fieldOfView, e);
    }
  }

  Transform& t = GetTransform();
  t.SetPosition(pose.position);
  t.SetRotation(pose.rotation);
  if (Camera* camera = FindCamera()) camera->fieldOfView = pose.fieldOfView;
  _shown = pose;
  _hasShown = true;
}

}  // namespace mb
