// The analytics reports of the game. Until the analytics sink lands, each report is a log line
// "[Analytics] <event> <parameters>".
#pragma once

#include <string>

#include "game/base/Singleton.h"
#include "game/core/Analytics.h"

namespace mallowby {

class LogManager final : public Singleton<LogManager, Analytics> {
 public:
  void GameStart() override;
  void TutorialStart() override;
  void TutorialComplete() override;
  void LevelStart(int level) override;
  void LevelFail(int level, float progress) override;
  void LevelComplete(int level, int bonusRate, int stars) override;
  void ContinueGame(int level) override;
  void RetryGame(int level) override;
  void NextGame(int level) override;
  void TwiceCoin(int level) override;
  void SizeUp(int size, int cost) override;
  void SetPropertySize(int size) override;
  void EarnCoin() override;
  void GotCoin(int currency) override;
  void PlayGacha(int currency) override;
  void SelectCharacter(const std::string& id) override;
  void SetPropertyCharacter(const std::string& id) override;
  void ShowRoulette() override;
  void SpinRoulette(int counter) override;
  void AdOffer(bool rewarded, const std::string& placementId) override;
  void AdStart(bool rewarded, const std::string& placementId) override;
  void AdComplete(bool rewarded, const std::string& placementId) override;
  void ABTest(const std::string& variantName) override;
};

}  // namespace mallowby
