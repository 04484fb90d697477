// The popup of a failed run: the distance reached and the coins picked up, a retry of the level, or a
// continue from where the run failed after a rewarded advertisement.
#pragma once

#include "game/economy/RewardReceiver.h"
#include "game/ui/UIPopupController.h"

namespace mallowby {

class UIFailedController final : public UIPopupController, public RewardReceiver {
 public:
  static void Describe(mb::TypeBuilder<UIFailedController>& t);  // the scene-file fields

  void ShowPopup();
  void HidePopup() override;  // the slide-out closing
  void Retry() override;
  void Skip();
  void SuccessReward() override;
};

}  // namespace mallowby
