// The popup that ends a run at the goal: the distance and coins counted up, the multiplier, the
// stars lit one by one, double coins by a rewarded advertisement, and the way to the next level.
// Opens with the scale bounce and closes with the scale-out. Its routines run on its own object,
// which stays active while the canvas is hidden, so the stars and the next level's load finish after
// the popup closed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "game/economy/RewardReceiver.h"
#include "game/ui/UIPopupController.h"

namespace mb {
class Label;
}

namespace mallowby {

class UISuccessController final : public UIPopupController, public RewardReceiver {
 public:
  static void Describe(mb::TypeBuilder<UISuccessController>& t);  // the scene-file fields
  void Start() override;

  // The router calls this on Success.
  void ShowPopup();
  void HidePopup() override;  // the scale-out closing
  // The next-level button: the state becomes Loading, then LateNext.
  void Next();
  // The double-coins button: asks for the ExtraCoins advertisement.
  void GetTwiceCoin();
  // The ExtraCoins advertisement granted its reward: the run's coins again; the next-level button
  // takes the double-coins button's place, which disappears.
  void SuccessReward() override;

  // Fills `count` star slots (at most all of them): star i lights 0.5 + 0.1 i (i + 1) s after the
  // start, with its ding and a scale punch.
  mb::Routine StarAnimation(int count);
  // One frame after Next: loads the next level and shows the roulette when it is due.
  mb::Routine LateNext();

  // The roulette is due on the way to level `level` (from 0) when it is at least 3 and divisible by
  // the remote frequency; a frequency of 0 never shows it.
  static bool IsRouletteDue(int level, int freq);

 private:
  // The two numbers as the count-up leaves them at each step.
  void ShowNumbers(float distance, int coins);

  mb::Ref<mb::Label> _totalText;
  mb::Ref<mb::Label> _coinText;
  mb::Ref<mb::Label> _bonusText;
  std::vector<mb::Ref<mb::Image>> _stars;
  std::string _starFill = "StarFull";
  std::string _starBlank = "StarEmpty";
  // The double-coins and next-level buttons share their parent, anchors and pivot, so that a place
  // of one is the same spot for the other.
  mb::Ref<mb::GameObject> _twiceButton;
  mb::Ref<mb::GameObject> _nextButton;
  // The next-level button's resting place, taken at the first show.
  mb::Vec3 _nextButtonPos{};
};

}  // namespace mallowby
