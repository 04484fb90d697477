// The per-level stage coordinator, carried by each level scene: measures the course for the play
// state machine, colours the level, and starts, stops and resets the player. Until the player
// lands, the player operations only log what they would do.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/Singleton.h"

namespace mallowby {

class StageManager final : public Singleton<StageManager> {
 public:
  // Scene-set.
  mb::Ref<mb::GameObject> _player;
  mb::Ref<mb::GameObject> _goalTransform;
  mb::Ref<mb::GameObject> _blobs;

  mb::GameObject* Player() const { return _player.Get(); }

  void StartGame();
  void EndGame();
  void ResetGame();
  void SkipGame();
  void WalkPlayer();

  void Start() override;
};

}  // namespace mallowby
