// The failed popup.
#include "game/ui/UIFailedController.h"

#include "engine/core/Serialization.h"
#include "engine/ui/Label.h"
#include "game/core/PlayManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/ui/ResultText.h"

namespace mallowby {

// Fills the failed popup, slides it in and carries its two ways out. Retry sets the play state to
// Loading and leaves the restart to a routine; Skip registers the popup for a reward and asks for
// the ad, and the reward call closes the popup and resumes the run. The managers are looked up at
// each use, and a missing one is tolerated.
void UIFailedController::Describe(mb::TypeBuilder<UIFailedController>& t) {
  DescribePopup(t);
  t.Field("totalText", &UIFailedController::_totalText);
  t.Field("coinText", &UIFailedController::_coinText);
  t.Field("skipButton", &UIFailedController::_skipButton);
  t.Field("retryButton", &UIFailedController::_retryButton);
  t.Method("Retry", &UIFailedController::Retry);
  t.Method("Skip", &UIFailedController::Skip);
}

void UIFailedController::ShowPopup() {
  ShowSlide();
  auto* pm = PlayManager::Instance();
  if (_totalText) ShowDistance(*_totalText, pm ? pm->CurrentDistance.Value() : 0.0f);
  // The coins picked up, without the multiplier: a failed run earns none.
  auto* coins = CoinManager::Instance();
  if (_coinText) ShowCoins(*_coinText, coins ? coins->earnedCoin : 0);
}

void UIFailedController::HidePopup() { HideSlide(); }

void UIFailedController::Retry() {
  if (auto* pm = PlayManager::Instance()) pm->Loading();
  StartRoutine(LateRetry());
}

mb::Routine UIFailedController::LateRetry() {
  co_await mb::NextFrame();
  if (auto* pm = PlayManager::Instance()) pm->RetryGame();
  // The qualifier is needed: a plain Retry() would dispatch to this class's override and start
  // another LateRetry, frame after frame.
  UIPopupController::Retry();
}

void UIFailedController::Skip() {
  auto* ads = AdManager::Instance();
  if (!ads) return;
  // Registered before the ad is requested, so that the receiver is known by the time a reward can
  // arrive.
  ads->RegisterFailedPopup(*this, *this);
  ads->ShowAd(AdName::GameOver);
}

void UIFailedController::SuccessReward() {
  HidePopup();
  if (auto* pm = PlayManager::Instance()) pm->SkipGame();
}

}  // namespace mallowby
