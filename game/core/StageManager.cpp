// The stage coordinator of a level scene.
#include "game/core/StageManager.h"

#include <algorithm>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSettings.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/AdPlacements.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/ScreenRouter.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

// Prepares a level scene when it starts and then passes run commands on to the player. Start
// measures the course, looks up the player and camera controllers, dresses the blobs and exempts
// the core objects from sleeping. From then on LateUpdate moves the world's activity region along
// the course. The run methods go through the controller references that Start fills, so until
// then, or when a controller is missing, they leave the player alone. OnDestroy takes the region
// back out of the world.
void StageManager::Describe(mb::TypeBuilder<StageManager>& t) {
  t.Field("goalTransform", &StageManager::_goalTransform);
  t.Field("blobs", &StageManager::blobs);
  t.Field("player", &StageManager::player);
}

// Friends scaled 1 and 2.5 beside an enemy scaled 4 give 3.5; without a blob parent the sum is 0.
float StageManager::BiggerAmount() const {
  float amount = 0;
  if (!blobs) return amount;
  for (const mb::Transform* child : blobs->GetTransform().Children())
    if (child->GetGameObject().CompareTag(tags::kItemBigger)) amount += child->LocalScale().x;
  return amount;
}

void StageManager::Start() {
  auto* pm = PlayManager::Instance();
  if (pm) {
    // A goal at x 120 and a player at x -5 give a course of 125. If either is missing, the value
    // already in the play manager is kept.
    if (player && _goalTransform)
      pm->totalDistance = _goalTransform->GetTransform().Position().x - player->GetTransform().Position().x;
    else
      mb::Log::Error("[StageManager] The stage has no player or goal; the course length stays " +
                     std::to_string(pm->totalDistance));
    pm->FogColor();
  }
  if (player) {
    _playerController = player->GetComponent<StagePlayer>();
    if (!_playerController) mb::Log::Error("[StageManager] The player object has no PlayerController");
  } else {
    mb::Log::Error("[StageManager] The stage has no player object");
  }
  if (mb::Camera* camera = mb::Camera::Main(GetWorld())) _cameraController = camera->GetGameObject().GetComponent<StageCamera>();
  if (!_cameraController) mb::Log::Warning("[StageManager] The main camera has no CameraController; size changes do not reframe");
  if (auto* gm = GameManager::Instance(); gm && gm->isNum) ShowPlayerSize();
  // This call dresses the blobs only; the player's own model is not touched here.
  ChangeCharacters(SaveData::GetString("CurrentCharacter", ""));
  if (auto* lm = LevelManager::Instance(); lm && lm->CurrentLevel() == 1)
    if (auto* ads = GetWorld().Get<AdPlacements>()) ads->ShowBanner();
  // What must run wherever the player is: the player, the camera rig, this coordinator, the look.
  if (mb::Scene* scene = GetGameObject().GetScene())
    for (const char* root : {"Player", "CameraRig", "Stage", "Look"})
      if (mb::GameObject* g = scene->Find(root)) g->SetAlwaysActive(true);
  // The player is also exempted through its reference, which does not depend on the object being
  // found under the name "Player".
  if (player) player->SetAlwaysActive(true);
  GetGameObject().SetAlwaysActive(true);
  // Sets a first region now, so that it does not have to wait for the first LateUpdate.
  FollowActivity();
}

void StageManager::LateUpdate() { FollowActivity(); }

void StageManager::OnDestroy() {
  // The region is held by the world, not by this object, so it has to be cleared explicitly before
  // the base gives up the singleton slot.
  GetWorld().ClearActivityRegion();
  Singleton<StageManager>::OnDestroy();
}

void StageManager::FollowActivity() {
  if (!player) return;
  mb::World& world = GetWorld();
  // The range starts as the player's own x, so the player is covered even when out of view, and
  // without a main camera the region is simply the player plus the margin on both sides.
  float lo = player->GetTransform().Position().x, hi = lo;
  if (const mb::Camera* cam = mb::Camera::Main(world)) {
    const mb::RenderSettings* look = world.Get<mb::RenderSettings>();
    // With fog on, a far clip of 300 and a fog end of 80 give 80; with fog off the far clip counts
    // alone.
    const float far = look && look->fogEnabled ? std::min(cam->farClip, look->fogEnd) : cam->farClip;
    const mb::Vec2 screen = world.App().screenSize;
    // Projects the four screen corners at the near and far distances and keeps the extremes of x,
    // so a turned or tilted camera is covered too. A player at 10 and corners from 4 to 60 give 4
    // to 60, which the margin of 12 widens to -8 to 72.
    for (float distance : {cam->nearClip, far})
      for (mb::Vec2 corner : {mb::Vec2{0, 0}, mb::Vec2{screen.x, 0}, mb::Vec2{0, screen.y}, screen}) {
        const float x = cam->ScreenToWorldPoint(corner, distance, screen).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  }
  world.SetActivityRegion(GetGameObject().GetScene(), lo - kActiveMargin, hi + kActiveMargin);
}

void StageManager::StartGame() {
  if (auto* player = _playerController.Get()) player->Walk(true);
  if (auto* ads = GetWorld().Get<AdPlacements>()) ads->LoadRewardAd();
}

void StageManager::EndGame() {
  // By the StagePlayer contract a player at x 0 or beyond stands where it is, with no parent.
  if (auto* player = _playerController.Get()) player->Stop(0, nullptr);
  if (auto* gm = GameManager::Instance(); gm && gm->isNum) DestroyPlayerSize();
}

void StageManager::ResetGame() {
  mb::Log::Info("[StageManager] ResetGame: the player walks again from the start");
  auto* player = _playerController.Get();
  if (!player) return;
  // The position is reset first because SetFirstPos leaves the player standing; Walk then sets it
  // off.
  player->SetFirstPos();
  player->Walk(true);
}

void StageManager::SkipGame() {
  if (auto* player = _playerController.Get()) player->Reborn();
}

void StageManager::WalkPlayer() {
  if (auto* player = _playerController.Get()) player->Walk(false);
}

void StageManager::StopPlayer(float posX, mb::Transform* parent) {
  if (auto* player = _playerController.Get()) player->Stop(posX, parent);
}

void StageManager::PlayerIncreaseSize(int sizeDiff) {
  // The player grows before the camera is framed, since the framing uses CurrentSize as it stands
  // afterwards, not the difference.
  if (auto* player = _playerController.Get()) player->IncreaseSize(static_cast<float>(sizeDiff));
  auto* pm = PlayManager::Instance();
  if (auto* camera = _cameraController.Get(); camera && pm) camera->Idle(pm->CurrentSize.Value());
}

void StageManager::ChangeCharacters(const std::string& id) {
  if (!blobs) return;
  // Dressing creates and destroys models below each blob, never children of the blob parent itself,
  // so the child list stays as it is while it is walked.
  for (mb::Transform* child : blobs->GetTransform().Children()) {
    mb::GameObject& blob = child->GetGameObject();
    const bool isFriend = blob.CompareTag(tags::kItemBigger);
    // Children with any other tag are skipped silently, while a tagged blob without a controller
    // is logged and the loop goes on.
    if (!isFriend && !blob.CompareTag(tags::kEnemy)) continue;
    auto* controller = blob.GetComponent<StageBlob>();
    if (!controller) {
      mb::Log::Error("[StageManager] Blob \"" + blob.Name() + "\" has no BlobController; it keeps its model");
      continue;
    }
    if (isFriend)
      controller->ChangeFriend(id);
    else
      controller->ChangeEnemy(id);
  }
}

// The numeric size label over the player (isNum mode): created at stage start, removed with every blob
// label at the end of a run.
void StageManager::ShowPlayerSize() {
  auto* screens = GetWorld().Get<ScreenRouter>();
  if (screens && player) screens->ShowPlayerSize(player->GetTransform());
}
void StageManager::DestroyPlayerSize() {
  if (auto* screens = GetWorld().Get<ScreenRouter>()) screens->DestroyPlayerSize();
}

}  // namespace mallowby
