// The two-camera rig: home framing, play framing by size, goal and stop framings, lens zoom, fog range.
#include "game/gameplay/CameraController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenManager.h"
#include "game/base/GameState.h"
#include "game/core/GameManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

// Derives follow offsets for two virtual cameras from the blob's size and makes one of them live
// by swapping their priorities. The framing methods only compute targets; the moving methods pass
// the target's z to the fog, which jumps there at once, while MoveOffset glides the camera.
// Initialize records the home direction and the base lens before anything moves them, and the home
// and zoom methods build on those records. Once the goal state arrives, later size changes lead to
// the goal framing instead of the play framing.
void CameraController::Describe(mb::TypeBuilder<CameraController>& t) {
  t.Field("vCamPlaying", &CameraController::vCamPlaying);
  t.Field("vCamPlayer", &CameraController::vCamPlayer);
  t.Field("backPosRate", &CameraController::_backPosRate);
  t.Field("sidePosRate", &CameraController::_sidePosRate);
  t.Field("sideCameraPos", &CameraController::sideCameraPos);
  t.Field("quarterCameraPos", &CameraController::quarterCameraPos);
}

namespace {
constexpr int kHomeLivePriority = 200;
constexpr int kIdlePriority = 100;
// The home camera's distances along its direction, in units per unit of size.
constexpr float kFirstPlaceDistance = 20;
constexpr float kIdleDistance = 7;
constexpr float kZoomDegrees = 2;
constexpr float kZoomInSeconds = 2;
constexpr float kZoomOutSeconds = 0.5f;

bool IsAd() {
  auto* gm = GameManager::Instance();
  return gm && gm->isAd;
}
}  // namespace

int CameraController::StoredView() { return StoredQuarterView() ? 1 : 0; }

// Growth is counted from size 1. At size 3 with both rates at 4, the three-quarter view shifts by
// -8 in x, +4 in y and -8 in z, and the side view by +4 in y and -8 in z. A size below 1 shifts
// the other way.
mb::Vec3 CameraController::PlayFraming(float size) const {
  const float s = size - 1;
  const float bR = _backPosRate;
  if (StoredView() != 0) {
    const mb::Vec3& q = quarterCameraPos;
    return {q.x - s * bR, q.y + 0.5f * s * bR, q.z - s * bR};
  }
  const mb::Vec3& side = sideCameraPos;
  return {side.x, side.y + 0.5f * s * bR, side.z - s * _sidePosRate};
}

mb::Vec3 CameraController::GoalFraming(float size) const {
  const float s = size - 1;
  // From the three-quarter view the goal swings to the side view, raised by half the back rate
  // whatever the size.
  if (StoredView() == 1) {
    // At size 3 with both rates at 4 this is the side base raised by 2 and moved back by 8.
    const mb::Vec3& side = sideCameraPos;
    return {side.x, side.y + 0.5f * _backPosRate, side.z - s * _sidePosRate};
  }
  return StopFraming(size);
}

// Doubles the base offset but not the growth: a base z of -10 at size 3 and rate 4 gives -20 - 8 =
// -28. GoalFraming uses the same result when the side view is stored.
mb::Vec3 CameraController::StopFraming(float size) const {
  const float s = size - 1;
  const float bR = _backPosRate;
  const mb::Vec3& q = quarterCameraPos;
  return {2 * q.x - s * bR, 2 * q.y + 0.5f * s * bR, 2 * q.z - s * bR};
}

// The distance is added to the scene-set offset: a start offset 10 units long, at size 2 and 7 per
// size, ends 10 + 14 = 24 units out.
mb::Vec3 CameraController::HomeFraming(float size, float distancePerSize) const {
  return _firstStartOffset + _forwardStart * (distancePerSize * size);
}

// When this runs before Initialize has stored a first view, it reads the side view; Initialize
// repeats the call after storing one.
void CameraController::Awake() { ChangeActiveCamera(IsAd() ? 1 : 0); }

void CameraController::Start() { Initialize(); }

void CameraController::Initialize() {
  if (_initialized) return;
  // Set before the work, so Start, FirstPlace and Idle can each ask for start-up and the state
  // subscription is still made only once.
  _initialized = true;
  mb::VirtualCamera* playing = vCamPlaying.Get();
  mb::VirtualCamera* home = vCamPlayer.Get();
  if (!playing || !home)
    mb::Log::Error("[CameraController] \"" + GetGameObject().Name() +
                   "\" lacks its play or home virtual camera; that camera does not move");

  auto* stage = StageManager::Instance();
  if (mb::GameObject* player = stage ? stage->player.Get() : nullptr) {
    for (mb::VirtualCamera* camera : {playing, home}) {
      if (!camera) continue;
      camera->followTarget = player;
      camera->lookAtTarget = player;
    }
  } else {
    mb::Log::Warning("[CameraController] No stage player to follow; the virtual cameras keep their targets");
  }

  const int q = RemoteSettings::Client().GetInt("quarter_view_on", 0);
  // Only 1 means the three-quarter view, so any other remote value seeds the side view.
  if (!SaveData::ContainsKey("QuarterOn")) SaveData::SetInt("QuarterOn", q == 1 ? 1 : 0);
  _firstOffset = StoredView() == 1 ? quarterCameraPos : sideCameraPos;
  if (playing) playing->followOffset = _firstOffset;

  // Has to be read before FirstPlace or Idle writes this offset, or an already scaled distance
  // would become the base of the next one.
  _firstStartOffset = home ? home->followOffset : mb::Vec3{};
  const float length = _firstStartOffset.Length();
  // An offset of almost no length has no direction; zero then keeps the home camera at its start
  // offset for every size and avoids dividing by zero.
  _forwardStart = length > 0.00001f ? _firstStartOffset / length : mb::Vec3{};
  _firstFieldOfView = playing ? playing->fieldOfView : 0;
  ApplyFog(_firstOffset.z);

  ChangeActiveCamera(IsAd() ? 1 : 0);

  if (auto* pm = PlayManager::Instance()) {
    pm->OnGameStateChanged()
        .Subscribe([this](const State& state) {
          switch (state.CurrentGameState) {
            case GameState::Menu:
              ChangeActiveCamera(0);
              break;
            case GameState::Playing:
              ChangeActiveCamera(1);
              break;
            case GameState::Goal:
              if (auto* manager = PlayManager::Instance()) TurnToSide(manager->CurrentSize.Value());
              // From here on SetOffsetWithAnimation goes to TurnToSide, so a landing or size
              // change after the line does not pull the camera back to the play framing.
              _isGoaled = true;
              break;
            default:
              break;
          }
        })
        .AddTo(*this);
  } else {
    mb::Log::Warning("[CameraController] No PlayManager; the cameras do not follow the play states");
  }
}

void CameraController::ChangeActiveCamera(int num) {
  mb::VirtualCamera* playing = vCamPlaying.Get();
  mb::VirtualCamera* home = vCamPlayer.Get();
  // The stored view is read again on each call, so a changed setting shows at the next camera
  // switch.
  _firstOffset = StoredView() == 1 ? quarterCameraPos : sideCameraPos;
  if (playing) playing->followOffset = _firstOffset;
  if (num != 0 && num != 1) return;
  if (home) home->priority = num == 1 ? kIdlePriority : kHomeLivePriority;
  if (playing) playing->priority = num == 1 ? kHomeLivePriority : kIdlePriority;
}

void CameraController::SetOffsetWithAnimation(float size, float /*posY*/) {
  if (_isGoaled) {
    TurnToSide(size);
    return;
  }
  const mb::Vec3 target = PlayFraming(size);
  ApplyFog(target.z);
  if (mb::VirtualCamera* playing = vCamPlaying.Get()) MoveOffset(*playing, target);
}

void CameraController::TurnToSide(float size) {
  const mb::Vec3 target = GoalFraming(size);
  if (mb::VirtualCamera* playing = vCamPlaying.Get()) MoveOffset(*playing, target);
  ApplyFog(target.z);
}

void CameraController::StopArea(float size) {
  const mb::Vec3 target = StopFraming(size);
  if (mb::VirtualCamera* playing = vCamPlaying.Get()) MoveOffset(*playing, target);
  ApplyFog(target.z);
}

void CameraController::FirstPlace(float size) {
  Initialize();
  const mb::Vec3 target = HomeFraming(size, kFirstPlaceDistance);
  ApplyFog(target.z);
  // Written directly, not tweened, so that an Idle called next has a far point to glide in from:
  // at size 1, from 20 to 7 units beyond the start offset.
  if (mb::VirtualCamera* home = vCamPlayer.Get()) home->followOffset = target;
}

void CameraController::Idle(float size) {
  Initialize();
  const mb::Vec3 target = HomeFraming(size, kIdleDistance);
  ApplyFog(target.z);
  if (mb::VirtualCamera* home = vCamPlayer.Get()) MoveOffset(*home, target);
}

// Both zooms start from the recorded lens, not the current one, so repeated squashes and jumps do
// not add up: a lens of 60 degrees goes to 58 and then to 62.
void CameraController::ZoomIn() { MoveLens(_firstFieldOfView - kZoomDegrees, kZoomInSeconds); }

void CameraController::ZoomOut() { MoveLens(_firstFieldOfView + kZoomDegrees, kZoomOutSeconds); }

void CameraController::ApplyFog(float offsetZ) {
  // A camera behind the blob has a negative z, so subtracting it pushes the fog out as the camera
  // backs away: z = -10 turns the range 100 to 300 into 110 to 310.
  _fogStart = _fogStartDistance - offsetZ;
  _fogEnd = _fogEndDistance - offsetZ;
  if (auto* look = GetWorld().Get<mb::RenderSettings>()) {
    look->fogStart = _fogStart;
    look->fogEnd = _fogEnd;
  }
}

// Kills the whole group first, so the home camera's glide and the play camera's move never run
// together.
void CameraController::MoveOffset(mb::VirtualCamera& camera, mb::Vec3 target) {
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) {
    // Without a tween manager the camera still reaches its target, only in one step.
    camera.followOffset = target;
    return;
  }
  tweens->Kill(kOffsetTweenId);
  // The tween's functions hold this plain pointer over many frames; the link to the camera ends
  // the tween before the pointer can dangle.
  mb::VirtualCamera* c = &camera;
  tweens
      ->Vector3([c] { return c->followOffset; }, [c](mb::Vec3 v) { c->followOffset = v; }, target, kMoveSeconds)
      .SetId(kOffsetTweenId)
      .SetLink(camera);
}

void CameraController::MoveLens(float fieldOfView, float seconds) {
  mb::VirtualCamera* playing = vCamPlaying.Get();
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  // A running zoom is stopped first, so a quick jump replaces the slower squash zoom instead of
  // competing with it for the lens.
  if (tweens) tweens->Kill(kZoomTweenId);
  if (!playing) return;
  if (!tweens) {
    playing->fieldOfView = fieldOfView;
    return;
  }
  tweens
      ->Float([playing] { return playing->fieldOfView; }, [playing](float v) { playing->fieldOfView = v; },
              fieldOfView, seconds)
      .SetEase(mb::Ease::OutCubic)
      .SetId(kZoomTweenId)
      .SetLink(*playing);
}

}  // namespace mallowby
