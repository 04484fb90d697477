// Advertisement requests, logged.
#include "game/economy/AdManager.h"

#include <string>

#include "engine/core/Log.h"

namespace mallowby {

const char* AdNameText(AdName name) {
  switch (name) {
    case AdName::ExtraCoins: return "ExtraCoins";
    case AdName::GameOver: return "GameOver";
    case AdName::EarnCoin: return "EarnCoin";
    case AdName::Roulette: return "Roulette";
    case AdName::Interstitial: return "Interstitial";
    case AdName::Banner: return "Banner";
  }
  return "Unknown";
}

void AdManager::ShowAd(AdName name) {
  const int i = static_cast<int>(name);
  if (i >= 0 && i < 6) ++_requests[i];
  mb::Log::Info(std::string("[AdManager] ShowAd ") + AdNameText(name));
}

void AdManager::RegisterSuccessPopup(mb::Component& popup, RewardReceiver& receiver) {
  _uiSuccessController = {mb::Ref<mb::Component>(&popup), &receiver};
}

void AdManager::RegisterFailedPopup(mb::Component& popup, RewardReceiver& receiver) {
  _uiFailedController = {mb::Ref<mb::Component>(&popup), &receiver};
}

void AdManager::RegisterCharacterSelect(mb::Component& screen, EarnCoinScreen& receiver) {
  _uiCharacterSelectScreen = mb::Ref<mb::Component>(&screen);
  _uiCharacterSelectController = &receiver;
}

void AdManager::RegisterRoulette(mb::Component& screen, RouletteScreen& receiver) {
  _uiRouletteScreen = mb::Ref<mb::Component>(&screen);
  _uiRouletteController = &receiver;
}

void AdManager::GrantReward(AdName name) {
  const Registered* target = name == AdName::ExtraCoins ? &_uiSuccessController
                             : name == AdName::GameOver ? &_uiFailedController
                                                        : nullptr;
  if (!target) return;
  if (!target->popup) {
    mb::Log::Warning(std::string("[AdManager] Reward of ") + AdNameText(name) + " with no screen to pay");
    return;
  }
  target->receiver->SuccessReward();
}

void AdManager::LoadRewardAd() { mb::Log::Info("[AdManager] Load the rewarded advertisements"); }

void AdManager::ShowBanner() {
  ++_requests[static_cast<int>(AdName::Banner)];
  mb::Log::Info("[AdManager] ShowBanner");
}

}  // namespace mallowby
