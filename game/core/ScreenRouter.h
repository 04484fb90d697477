// The screens as the managers and the course reach them: the home screen after the level records
// were rewritten, the tutorial's hints, and the world-anchored size labels and coin flights of the
// HUD. Implemented by the screen router, which provides it to its world while it lives; a world
// without one (a test of the course alone) simply shows nothing.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "game/base/FingerAnimation.h"

namespace mb {
class Transform;
}

namespace mallowby {

class ScreenRouter {
 public:
  virtual void ShowHomeUI() = 0;

  // The tutorial's presentation on the in-run overlay.
  virtual void ShowTutorial(const std::string& text, FingerAnimation fA) = 0;
  virtual void HideTutorial() = 0;
  virtual void ShowTutorialInnerCircle() = 0;
  virtual void ResetTutorialInnerCircle() = 0;

  // Coin flights: every coin adds its icon once when it is created, and flies it from its world
  // position to the coin counter when picked up.
  virtual void AddCoinHUD() = 0;
  virtual void ShowGotCoin(mb::Vec3 targetPos) = 0;

  // Size labels (only while the start-up manager's isNum is set; the callers check it).
  virtual void ShowPlayerSize(mb::Transform& tr) = 0;
  virtual void ShowBlobsSize(mb::Transform& tr) = 0;
  virtual void DestroyBlobSize(mb::Transform& tr) = 0;
  virtual void DestroyPlayerSize() = 0;
  // The size change shown at a contact when isNum is not set: shows nothing.
  virtual void ShowLevelDiff(mb::Vec3 targetPos, int size, float currentSize) = 0;

 protected:
  ~ScreenRouter() = default;
};

}  // namespace mallowby
