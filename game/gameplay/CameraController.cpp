// The two-camera rig: home framing, play framing by size, goal and stop framings, lens zoom, fog range.
#include "game/gameplay/CameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/TweenManager.h"
#include "game/base/GameState.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/GameManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"

namespace mallowby {

void CameraController::Describe(mb::TypeBuilder<CameraController>& t) {
  t.Field("vCamPlaying", &CameraController::vCamPlaying);
  t.Field("vCamPlayer", &CameraController::vCamPlayer);
  t.Field("backPosRate", &CameraController::_backPosRate);
  t.Field("sidePosRate", &CameraController::_sidePosRate);
  t.Field("sideCameraPos", &CameraController::sideCameraPos);
  t.Field("quarterCameraPos", &CameraController::quarterCameraPos);
  t.Field("playFocus", &CameraController::playFocus);
  t.Field("playGlideSeconds", &CameraController::playGlideSeconds);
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

// Where the blob's top and the ground under it may come in the play frame, as shares of the half
// height from the middle: the top stays below the overlay's counters, the ground keeps a margin at
// the bottom.
constexpr float kTopRoom = 0.35f;
constexpr float kBottomRoom = 0.8f;
// The blob's height in the air per unit of size (the wrapper is flattened at the top of a jump).
constexpr float kAirBodyHeight = 0.8f;
// Heights above the ground that the framing still covers (a fall into a gap goes on far below).
constexpr float kMaxFramedHeight = 60;
// Seconds: the ground height under the blob settles this fast after a step up or down; the camera
// comes back in this fast after a landing (it draws back at once when the blob rises).
constexpr float kGroundSettle = 0.15f;
constexpr float kPullBackSettle = 0.35f;
// The ground below the blob is looked for from this far above its feet, and this far down.
constexpr float kGroundProbeLift = 1;
constexpr float kGroundProbeDepth = 200;

float Settle(float from, float to, float seconds, float dt) {
  if (seconds <= 0 || dt <= 0) return dt > 0 ? to : from;
  return to + (from - to) * std::exp(-dt / seconds);
}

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

void CameraController::Start() {
  Initialize();
  // After the camera rig's own refresh, which registered first: the focus needs the positions every
  // late step reached, then the brain is refreshed once more.
  if (!_lateCallback) _lateCallback = GetWorld().AddStageCallback(mb::FrameStage::Late, [this] { LateStep(); });
}

void CameraController::OnDestroy() {
  if (_lateCallback) GetWorld().RemoveStageCallback(_lateCallback);
  _lateCallback = 0;
}

// The drop that shares the frame's room above and below the focus out in proportion: the blob and its
// body above, the ground below.
float CameraController::FocusDropFor(float height, float bodyHeight) {
  const float h = std::max(height, 0.0f);
  const float drop = (kTopRoom * h - kBottomRoom * std::max(bodyHeight, 0.0f)) / (kTopRoom + kBottomRoom);
  return std::clamp(drop, 0.0f, h);
}

float CameraController::FramingDistance(mb::Vec3 offset, float fieldOfView, float height, float bodyHeight) {
  const float length = offset.Length();
  if (length < 1e-4f) return 0;
  // The camera looks down at the focus by the pitch whose sine is offset.y / length. A point dy
  // above the focus shows at tan(angle) = dy cos / (distance - dy sin).
  const float sinPitch = offset.y / length;
  const float cosPitch = std::sqrt(std::max(0.0f, 1 - sinPitch * sinPitch));
  const float halfTan = std::tan(fieldOfView * 0.5f * mb::kDeg2Rad);
  const float drop = FocusDropFor(height, bodyHeight);
  const float above = drop + std::max(bodyHeight, 0.0f);
  const float below = std::max(height, 0.0f) - drop;
  const float forTop = above * cosPitch / (kTopRoom * halfTan) + above * sinPitch;
  const float forGround = below * cosPitch / (kBottomRoom * halfTan) - below * sinPitch;
  return std::max(forTop, forGround);
}

mb::GameObject* CameraController::FocusTarget() const {
  if (mb::GameObject* focus = playFocus.Get()) return focus;
  auto* stage = StageManager::Instance();
  return stage ? stage->player.Get() : nullptr;
}

void CameraController::LateStep() {
  PlaceFocus();
  if (_glidePending) StartGlide();
  if (auto* brain = GetGameObject().GetComponent<mb::CameraBrain>()) brain->Refresh();
}

void CameraController::PlaceFocus() {
  mb::GameObject* focus = playFocus.Get();
  auto* stage = StageManager::Instance();
  mb::GameObject* player = stage ? stage->player.Get() : nullptr;
  if (!focus || !player) return;
  const mb::Vec3 blob = player->GetTransform().Position();
  const float dt = GetTime().deltaTime;

  // The ground under the blob: the top of the highest ground volume beneath its feet. Over a gap
  // the last one found stands.
  if (auto* physics = GetWorld().Get<mb::PhysicsWorld>()) {
    mb::BoxHit hit;
    const mb::Vec3 from = blob + mb::Vec3{0, kGroundProbeLift, 0};
    if (physics->BoxCast(from, {0.05f, 0, 0.05f}, {0, -1, 0}, kGroundProbeDepth, physics->LayerMask(layers::kGround),
                         hit) &&
        hit.collider) {
      const float ground = std::min(from.y - hit.distance, blob.y);
      _groundRef = _hasGround ? Settle(_groundRef, ground, kGroundSettle, dt) : ground;
      _hasGround = true;
    }
  }
  if (!_hasGround) _groundRef = blob.y;

  // Below the ground (a fall into a gap) the camera simply follows the blob down.
  float height = blob.y - _groundRef;
  if (height < 0 || height > kMaxFramedHeight) height = 0;
  auto* pm = PlayManager::Instance();
  const float body = kAirBodyHeight * (pm ? std::max(pm->CurrentSize.Value(), 0.0f) : 1);
  _focusDrop = FocusDropFor(height, body);

  mb::VirtualCamera* playing = vCamPlaying.Get();
  const mb::Vec3 offset = playing ? playing->followOffset : mb::Vec3{};
  const float fov = playing ? playing->fieldOfView : 50;
  const float need = FramingDistance(offset, fov, height, body) - offset.Length();
  const float pullBack = std::max(need, 0.0f);
  _pullBack = pullBack >= _pullBack ? pullBack : Settle(_pullBack, pullBack, kPullBackSettle, dt);

  // Standing back along the view: the camera keeps its direction and moves away from the focus.
  const float length = offset.Length();
  const mb::Vec3 back = length > 1e-4f ? offset / length : mb::Vec3{};
  focus->GetTransform().SetPosition(blob - mb::Vec3{0, _focusDrop, 0} + back * _pullBack);
}

void CameraController::StartGlide() {
  _glidePending = false;
  mb::VirtualCamera* playing = vCamPlaying.Get();
  mb::VirtualCamera* home = vCamPlayer.Get();
  mb::GameObject* focus = FocusTarget();
  if (!playing || !home || !focus || playGlideSeconds <= 0) return;
  auto* tweens = GetWorld().Get<mb::TweenManager>();
  if (!tweens) return;
  // From where the home camera stands now, relative to what the play camera follows, and with its
  // lens; to the offset and lens the play camera was given.
  const mb::CameraPose from = home->Pose();
  const mb::Vec3 target = playing->followOffset;
  const float targetFov = playing->fieldOfView;
  playing->followOffset = from.position - focus->GetTransform().Position();
  playing->fieldOfView = from.fieldOfView;
  tweens->Kill(kOffsetTweenId);
  tweens->Kill(kZoomTweenId);
  mb::VirtualCamera* c = playing;
  tweens
      ->Vector3([c] { return c->followOffset; }, [c](mb::Vec3 v) { c->followOffset = v; }, target, playGlideSeconds)
      .SetEase(mb::Ease::InOutCubic)
      .SetId(kOffsetTweenId)
      .SetLink(*playing);
  tweens
      ->Float([c] { return c->fieldOfView; }, [c](float v) { c->fieldOfView = v; }, targetFov, playGlideSeconds)
      .SetEase(mb::Ease::InOutCubic)
      .SetId(kZoomTweenId)
      .SetLink(*playing);
}

void CameraController::Initialize() {
  if (_initialized) return;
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
      mb::GameObject* target = camera == playing && playFocus ? playFocus.Get() : player;
      camera->followTarget = target;
      camera->lookAtTarget = target;
    }
    if (mb::GameObject* focus = playFocus.Get()) focus->GetTransform().SetPosition(player->GetTransform().Position());
  } else {
    mb::Log::Warning("[CameraController] No stage player to follow; the virtual cameras keep their targets");
  }

  const int q = RemoteSettings::Client().GetInt("quarter_view_on", 0);
  // Only 1 means the three-quarter view, so any other remote value seeds the side view.
  if (!SaveData::ContainsKey("QuarterOn")) SaveData::SetInt("QuarterOn", q == 1 ? 1 : 0);
  _firstOffset = StoredView() == 1 ? quarterCameraPos : sideCameraPos;
  if (playing) playing->followOffset = _firstOffset;

  _firstStartOffset = home ? home->followOffset : mb::Vec3{};
  const float length = _firstStartOffset.Length();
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
            case GameState::Playing: {
              mb::VirtualCamera* homeCamera = vCamPlayer.Get();
              mb::VirtualCamera* playCamera = vCamPlaying.Get();
              const bool fromHome = homeCamera && playCamera && homeCamera->priority > playCamera->priority;
              ChangeActiveCamera(1);
              // The glide starts in this frame's late step, from the home pose of that moment.
              if (fromHome && playGlideSeconds > 0) _glidePending = true;
              break;
            }
            case GameState::Goal:
              if (auto* manager = PlayManager::Instance()) TurnToSide(manager->CurrentSize.Value());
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
