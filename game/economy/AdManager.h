// The advertisement placements. No advertising client is linked yet: each request logs the
// placement, and nothing is shown.
#pragma once

#include "game/base/Singleton.h"
#include "game/core/AdPlacements.h"

namespace mallowby {

enum class AdName { ExtraCoins = 0, GameOver = 1, EarnCoin = 2, Roulette = 3, Interstitial = 4, Banner = 5 };

const char* AdNameText(AdName name);

class AdManager final : public Singleton<AdManager, AdPlacements> {
 public:
  void ShowAd(AdName name);
  void ShowInterstitial() override { ShowAd(AdName::Interstitial); }
  void LoadRewardAd() override;
  void ShowBanner() override;
  // Requests so far, per placement (tests and the debug screen read them).
  int RequestCount(AdName name) const { return _requests[static_cast<int>(name)]; }

 private:
  int _requests[6] = {};
};

}  // namespace mallowby
