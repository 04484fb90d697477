// A blob of the course: friendly (tag "ItemBigger") or enemy (tag "Enemy"). Its local x-scale is its
// size, which the player gains or loses on contact (the player's side of the contact). It shows its
// signed size on a label, may drift back and forth and pulse in size, wears a character model the
// stage can swap, and bursts and removes itself at the first touch of the player's contact volume.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/StageRoles.h"

namespace mb {
class Label;
class ParticleSystem;
class Prefab;
}  // namespace mb

namespace mallowby {

class BlobController final : public StageBlob {
 public:
  static void Describe(mb::TypeBuilder<BlobController>& t);  // the scene-file fields

  // Scene-set.
  mb::Ref<mb::GameObject> character;  // the body model, a child of the blob
  mb::Vec3 moveRange{0, 0, 0};        // drift target, relative to the start position
  float scaleRange = 0;               // the uniform scale the pulse swings to
  float delay = 0;                    // seconds before drift and pulse start
  float speed = 0;                    // seconds per drift or pulse leg; below 0.1 derived from the range
  mb::Ref<mb::Label> num;             // the signed size label
  mb::Ref<mb::ParticleSystem> fxCrash;
  // Crash effects of objects sharing a parent that may land under it in one frame.
  static constexpr size_t kCrashRoom = 8;

  void ChangeFriend(const std::string& id) override;
  void ChangeEnemy(const std::string& id) override;
  // Replaces the body model by a copy of `preCharacter` at the old model's world position, with no
  // rotation and the old model's local scale. An empty template leaves the model as it is.
  void ChangeCharacter(const mb::Prefab& preCharacter);
  // Plays the burst (which outlives the blob by 5 s) and destroys the blob at the end of the frame.
  void Crash();

  // "+3" for a friend of scale 3, "-2" for an enemy of scale 2.5 (rounded half to even).
  static void FormatSize(bool isFriend, float scale, char (&out)[16]);

  void Start() override;
  void OnTriggerEnter(mb::Collider& other) override;

 private:
  void UpdateLabel();
  void ShowBlobsSize();

  bool _isFriend = false;
  bool _crashed = false;
  int _shownSize = 0x7fffffff;
};

}  // namespace mallowby
