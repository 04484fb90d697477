// The popup of a failed run: the distance reached and the coins picked up, a retry of the level, or a
// continue from where the run failed after a rewarded advertisement. Slides in from below and out
// again.
#pragma once

#include "engine/core/Routine.h"
#include "game/economy/RewardReceiver.h"
#include "game/ui/UIPopupController.h"

namespace mb {
class Label;
}

namespace mallowby {

class UIFailedController final : public UIPopupController, public RewardReceiver {
 public:
  static void Describe(mb::TypeBuilder<UIFailedController>& t);  // the scene-file fields

  // The router calls this on GameOver. Both numbers are set at once; nothing counts up.
  void ShowPopup();
  void HidePopup() override;  // the slide-out closing
  // The retry button: the state becomes Loading, then LateRetry.
  void Retry() override;
  // The continue button: asks for the GameOver advertisement.
  void Skip();
  // The GameOver advertisement granted its reward: the popup slides out and the run goes on.
  void SuccessReward() override;

  // One frame after Retry: the play state's retry, then the base's (the level reloads).
  mb::Routine LateRetry();

 private:
  mb::Ref<mb::Label> _totalText;
  mb::Ref<mb::Label> _coinText;
  mb::Ref<mb::GameObject> _skipButton;
  mb::Ref<mb::GameObject> _retryButton;
};

}  // namespace mallowby
