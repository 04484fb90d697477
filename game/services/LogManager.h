// The analytics reports of the game. Until the analytics sink lands, each report is a log line
// "[Analytics] <event> <parameters>".
#pragma once

#include <string>

#include "game/core/Singleton.h"

namespace mallowby {

class LogManager final : public Singleton<LogManager> {
 public:
  void GameStart();
  void TutorialStart();
  void TutorialComplete();
  void LevelStart(int level);
  void LevelFail(int level, float progress);
  void LevelComplete(int level, int bonusRate, int stars);
  void ContinueGame(int level);
  void RetryGame(int level);
  void NextGame(int level);
  void ABTest(const std::string& variantName);
};

}  // namespace mallowby
