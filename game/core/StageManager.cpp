// The stage coordinator of a level scene.
#include "game/core/StageManager.h"

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/AdManager.h"

namespace mallowby {

MB_REGISTER_COMPONENT(StageManager, [](mb::TypeBuilder<StageManager>& t) {
  t.Field("player", &StageManager::_player);
  t.Field("goalTransform", &StageManager::_goalTransform);
  t.Field("blobs", &StageManager::_blobs);
});

void StageManager::Start() {
  auto* pm = PlayManager::Instance();
  if (!pm) return;
  if (_player && _goalTransform)
    pm->totalDistance = _goalTransform->GetTransform().Position().x - _player->GetTransform().Position().x;
  else
    mb::Log::Error("[StageManager] The stage has no player or goal; the course length stays " +
                   std::to_string(pm->totalDistance));
  pm->FogColor();
  if (auto* lm = LevelManager::Instance(); lm && lm->currentLevel() == 1)
    if (auto* ads = AdManager::Instance()) ads->ShowBanner();
}

void StageManager::StartGame() {
  mb::Log::Info("[StageManager] StartGame: the player walks");
  if (auto* ads = AdManager::Instance()) ads->LoadRewardAd();
}

void StageManager::EndGame() { mb::Log::Info("[StageManager] EndGame: the player stops"); }

void StageManager::ResetGame() { mb::Log::Info("[StageManager] ResetGame: the player walks again from the start"); }

void StageManager::SkipGame() { mb::Log::Info("[StageManager] SkipGame: the player is reborn"); }

void StageManager::WalkPlayer() { mb::Log::Info("[StageManager] WalkPlayer"); }

}  // namespace mallowby
