// What the stage coordinator asks of the course's objects. The gameplay components derive from
// these; the coordinator finds them on its own objects (the player, the main camera, each blob) with
// GetComponent and calls nothing else of them (the tutorial director reaches the player through it).
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace mb {
class Transform;
}

namespace mallowby {

// On the player's object.
class StagePlayer : public mb::Component {
 public:
  // Start of a run and reset (true), leaving a stop sign (false): walks, detached from any parent;
  // `enableFX` switches the walking dust.
  virtual void Walk(bool enableFX) = 0;
  // Walks on until x >= posX, then stands with `parent` (null: none) as its parent.
  virtual void Stop(float posX, mb::Transform* parent) = 0;
  // Continues a failed run from where it ended.
  virtual void Reborn() = 0;
  // Back to the start with the current size (the caller walks it again).
  virtual void SetFirstPos() = 0;
  virtual void IncreaseSize(float sizeDiff) = 0;
  // Dresses the player as character `id` (a character taken into use outside the stage).
  virtual void ChangeCharacter(const std::string& id) = 0;
  // The player's own touch-down (squash or spin), for a tutorial hold that filled its ring.
  virtual void TouchDownAction() = 0;
};

// On the main camera's object.
class StageCamera : public mb::Component {
 public:
  // Frames the blob of `size` on the home screen.
  virtual void Idle(float size) = 0;
};

// On each direct child of the stage's blob parent.
class StageBlob : public mb::Component {
 public:
  // Dresses the blob as character `id`: its friendly model or its enemy model.
  virtual void ChangeFriend(const std::string& id) = 0;
  virtual void ChangeEnemy(const std::string& id) = 0;
};

}  // namespace mallowby
