// The advertisement placements. No advertising client is linked yet: each request logs the
// placement, and nothing is shown; GrantReward stands for a rewarded advertisement that reported its
// reward on the main thread.
#pragma once

#include "engine/core/Object.h"
#include "game/base/Singleton.h"
#include "game/core/AdPlacements.h"
#include "game/economy/RewardReceiver.h"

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

  // The result popups register themselves here just before asking for their advertisement.
  void RegisterSuccessPopup(mb::Component& popup, RewardReceiver& receiver);
  void RegisterFailedPopup(mb::Component& popup, RewardReceiver& receiver);
  void RegisterCharacterSelect(mb::Component& screen, EarnCoinScreen& receiver);
  void RegisterRoulette(mb::Component& screen, RouletteScreen& receiver);
  // Whether the earn-coins placement has an advertisement ready.
  bool LoadedEarnCoinRewardAd() const { return _loadedEarnCoinRewardAd; }
  // A rewarded advertisement granted its reward: ExtraCoins pays the success popup, GameOver the
  // failed popup (when the one registered still exists); other placements pay nothing here.
  void GrantReward(AdName name);

 private:
  struct Registered {
    mb::Ref<mb::Component> popup;  // ends with the popup's object
    RewardReceiver* receiver = nullptr;
  };
  int _requests[6] = {};
  Registered _uiSuccessController;
  Registered _uiFailedController;
  mb::Ref<mb::Component> _uiCharacterSelectScreen;
  EarnCoinScreen* _uiCharacterSelectController = nullptr;
  mb::Ref<mb::Component> _uiRouletteScreen;
  RouletteScreen* _uiRouletteController = nullptr;
  bool _loadedEarnCoinRewardAd = false;
};

}  // namespace mallowby
