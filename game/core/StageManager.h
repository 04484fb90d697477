// The per-level stage coordinator, carried by each level scene: measures the course for the play
// state machine, colours the level, dresses the player and every blob as the chosen character, and
// starts, stops, resets and grows the player. Its instance is replaced with every level load, and
// its start runs once per load, so every reload measures and dresses the stage afresh.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/base/Singleton.h"
#include "game/core/StageRoles.h"

namespace mb {
class Transform;
}

namespace mallowby {

class StageManager final : public Singleton<StageManager> {
 public:
  static void Describe(mb::TypeBuilder<StageManager>& t);  // the scene-file fields

  // Scene-set (with the goal): the parent whose direct children are the course's blobs (tagged
  // "ItemBigger" or "Enemy"), and the player's object.
  mb::Ref<mb::GameObject> blobs;
  mb::Ref<mb::GameObject> player;

  // Null until the stage has started, or when the player or the main camera lacks its controller.
  StagePlayer* GetPlayerController() const { return _playerController.Get(); }
  StageCamera* GetCameraController() const { return _cameraController.Get(); }

  // The sum of the local x-scales of the direct children of the blob parent tagged "ItemBigger":
  // the most size a player can gain on this course. Enemies and deeper descendants do not count.
  float BiggerAmount() const;

  void StartGame();
  void EndGame();
  void ResetGame();
  void SkipGame();
  void WalkPlayer();
  void StopPlayer(float posX, mb::Transform* parent);
  // The home screen's size upgrade: grows the player at once and reframes the camera for the size.
  void PlayerIncreaseSize(int sizeDiff);
  // Re-dresses every direct child of the blob parent: friends with the character's friendly model,
  // enemies with its enemy model; other tags are left alone.
  void ChangeCharacters(const std::string& id);

  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // Activity by distance: the level's objects farther along the course than the main camera can
  // show (cut at the fog's end), plus this margin on each side, sleep until it comes near them.
  static constexpr float kActiveMargin = 12;

 private:
  void ShowPlayerSize();
  void DestroyPlayerSize();
  // Sets the world's activity region to what the main camera can show of the course, and the player.
  void FollowActivity();

  mb::Ref<mb::GameObject> _goalTransform;  // scene-set
  mb::Ref<StagePlayer> _playerController;
  mb::Ref<StageCamera> _cameraController;
};

}  // namespace mallowby
