// The screen layer that follows the 3D world during a run: numeric size labels above the blobs
// ("+1.5" for a friend, "-2" for an enemy) and above the player (its size), placed every frame after
// everything moved, shown only in isNum mode (the callers check it); and the pool of coin icons that
// fly from a picked-up coin to the coin counter. The pool only grows: every coin adds its icon when
// it is created, used icons stay in it, and the count of icons flown is never reset. An icon's object
// is active only while it flies (from its pickup to the LateUpdate after it landed).
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Serialization.h"
#include "game/ui/UIController.h"

namespace mb {
class GameObject;
class RectTransform;
class Transform;
}  // namespace mb

namespace mallowby {

class UIIconCoinConroller;

class HUDController final : public UIController {
 public:
  static void Describe(mb::TypeBuilder<HUDController>& t);  // the scene-file fields

  void ShowBlobsSize(mb::Transform& target);
  // Removes the label of `tr`, when it has one.
  void DestroyBlobSize(mb::Transform& tr);
  // A new stage: the player's label reads 1 until the next published size. Labels a previous stage
  // left behind (a run left by the back button never removes them) are dropped first.
  void ShowPlayerSize(mb::Transform& target);
  // The end of a run: the player's label and every blob label go.
  void DestroPlayerSize();
  void AddGotCoin();
  // Flies the next icon not yet flown.
  void ShowGotCoin(mb::Vec3 targetPos);

  size_t CoinPoolSize() const { return _coinHUDs.size(); }
  int CoinCounter() const { return _coinCounter; }
  const UIIconCoinConroller* CoinIcon(size_t i) const;
  size_t BlobLabelCount() const { return _sizeHUDs.size(); }
  mb::GameObject* BlobLabel(size_t i) const;
  mb::GameObject* PlayerLabel() const;

  // Follows the player's size for the rest of the process.
  void Start() override;
  // Placement, after everything moved this frame; allocation-free.
  void LateUpdate() override;

 private:
  mb::RectTransform* CreateLabel(const char* text);
  // Icons whose flight ended go inactive again.
  void SwitchOffLandedIcons();

  // Scene-set: the label template (a label whose first child carries a second label with the same
  // text), the coin icon template, and the parent of the coin icons.
  mb::Prefab _prePlayerSizeDiff;
  mb::Prefab _preGotCoin;
  mb::Ref<mb::GameObject> _wrapperTransform;

  mb::Ref<mb::RectTransform> _playerSize;
  mb::Ref<mb::GameObject> _targetTransform;
  // Pair up by index: a blob's label and the blob.
  std::vector<mb::Ref<mb::RectTransform>> _sizeHUDs;
  std::vector<mb::Ref<mb::GameObject>> _targetTransforms;
  float _currentSize = 1;
  std::vector<mb::Ref<UIIconCoinConroller>> _coinHUDs;
  std::vector<mb::Ref<UIIconCoinConroller>> _flying;  // active icons, in no order
  int _coinCounter = 0;
};

}  // namespace mallowby
