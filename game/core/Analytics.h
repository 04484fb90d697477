// The analytics reports the managers send: one call per event, in the order the play happens.
// Implemented by the services' reporter, which provides it to its world while it lives.
#pragma once

#include <string>

namespace mallowby {

class Analytics {
 public:
  virtual void GameStart() = 0;
  virtual void TutorialStart() = 0;
  virtual void TutorialComplete() = 0;
  virtual void LevelStart(int level) = 0;
  // `progress`: the share of the course walked, 0 to 1.
  virtual void LevelFail(int level, float progress) = 0;
  virtual void LevelComplete(int level, int bonusRate, int stars) = 0;
  virtual void ContinueGame(int level) = 0;
  virtual void RetryGame(int level) = 0;
  virtual void NextGame(int level) = 0;
  // The success popup's doubled reward.
  virtual void TwiceCoin(int level) = 0;
  // A size upgrade bought with coins: the new level and the price of the one after it.
  virtual void SizeUp(int size, int cost) = 0;
  virtual void SetPropertySize(int size) = 0;
  // The character screen and the roulette.
  virtual void EarnCoin() = 0;
  virtual void GotCoin(int currency) = 0;
  virtual void PlayGacha(int currency) = 0;
  virtual void SelectCharacter(const std::string& id) = 0;
  virtual void SetPropertyCharacter(const std::string& id) = 0;
  virtual void ShowRoulette() = 0;
  virtual void SpinRoulette(int counter) = 0;
  // Advertisements: every request to show one, an opening, a granted reward. `placementId` is the
  // placement's name ("EarnCoin"); an empty one is left out of the event.
  virtual void AdOffer(bool rewarded, const std::string& placementId) = 0;
  virtual void AdStart(bool rewarded, const std::string& placementId) = 0;
  virtual void AdComplete(bool rewarded, const std::string& placementId) = 0;
  virtual void ABTest(const std::string& variantName) = 0;

 protected:
  ~Analytics() = default;
};

}  // namespace mallowby
