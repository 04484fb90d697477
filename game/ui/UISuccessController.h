// The popup that ends a run at the goal: the distance and coins counted up, the multiplier, the
// stars lit one by one, double coins by a rewarded advertisement, and the way to the next level.
#pragma once

#include "game/economy/RewardReceiver.h"
#include "game/ui/UIPopupController.h"

namespace mallowby {

class UISuccessController final : public UIPopupController, public RewardReceiver {
 public:
  static void Describe(mb::TypeBuilder<UISuccessController>& t);  // the scene-file fields

  void ShowPopup();
  void HidePopup() override;  // the scale-out closing
  void Next();
  void GetTwiceCoin();
  void SuccessReward() override;
};

}  // namespace mallowby
