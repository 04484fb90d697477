// Analytics reports as log lines.
#include "game/services/LogManager.h"

#include "engine/core/Log.h"
#include "game/base/FloatText.h"

namespace mallowby {

namespace {
// Turns each game event into one info-level log line: a method builds the event name followed by
// space-separated key=value pairs, and Report puts the "[Analytics] " tag in front and writes it.
// No state is kept between calls, so the lines appear in the order in which the game makes them.
// LevelStart(3), for instance, logs "[Analytics] level_start level=3".
void Report(const std::string& line) { mb::Log::Info("[Analytics] " + line); }
}  // namespace

void LogManager::GameStart() { Report("game_start"); }
void LogManager::TutorialStart() { Report("tutorial_start"); }
void LogManager::TutorialComplete() { Report("tutorial_complete"); }
void LogManager::LevelStart(int level) { Report("level_start level=" + std::to_string(level)); }
void LogManager::LevelFail(int level, float progress) {
  Report("level_fail level=" + std::to_string(level) + " progress=" + FormatStoredFloat(progress));
}
void LogManager::LevelComplete(int level, int bonusRate, int stars) {
  Report("level_complete level=" + std::to_string(level) + " bonus=" + std::to_string(bonusRate) +
         " stars=" + std::to_string(stars));
}
void LogManager::ContinueGame(int level) { Report("level_continue level=" + std::to_string(level)); }
void LogManager::RetryGame(int level) { Report("level_retry level=" + std::to_string(level)); }
void LogManager::NextGame(int level) { Report("level_next level=" + std::to_string(level)); }
void LogManager::ABTest(const std::string& variantName) { Report("ab_test variant=" + variantName); }

}  // namespace mallowby
