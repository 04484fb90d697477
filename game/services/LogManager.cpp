// Analytics reports as log lines.
#include "game/services/LogManager.h"

#include "engine/core/Log.h"
#include "game/base/FloatText.h"
#include "game/core/LevelManager.h"

namespace mallowby {

namespace {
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
// The level rides as "CurrentLevel"; the argument itself is not sent.
void LogManager::TwiceCoin(int /*level*/) {
  const LevelManager* levels = LevelManager::Instance();
  Report("get_twice CurrentLevel=" + std::to_string(levels ? levels->CurrentLevel() : 0));
}
// Reported under the event name "remove_ad", as the dashboards already count it.
void LogManager::SizeUp(int size, int cost) {
  Report("remove_ad player_size=" + std::to_string(size) + " cost=" + std::to_string(cost));
}
// A user property, not an event: nothing is reported yet.
void LogManager::SetPropertySize(int /*size*/) {}
void LogManager::EarnCoin() { Report("earn_coin"); }
void LogManager::GotCoin(int /*currency*/) { Report("got_coin"); }
void LogManager::PlayGacha(int /*currency*/) { Report("play_gacha"); }
void LogManager::SelectCharacter(const std::string& /*id*/) { Report("select_character"); }
void LogManager::SetPropertyCharacter(const std::string& /*id*/) {}
void LogManager::ShowRoulette() { Report("show_roulette"); }
void LogManager::SpinRoulette(int counter) { Report("spin_roulette roulette_counter=" + std::to_string(counter)); }
namespace {
std::string AdLine(const char* event, bool rewarded, const std::string& placementId) {
  std::string line = std::string(event) + " rewarded=" + (rewarded ? "true" : "false") + " network=test";
  if (!placementId.empty()) line += " placement_id=" + placementId;
  return line;
}
}  // namespace
void LogManager::AdOffer(bool rewarded, const std::string& placementId) { Report(AdLine("ad_offer", rewarded, placementId)); }
void LogManager::AdStart(bool rewarded, const std::string& placementId) { Report(AdLine("ad_start", rewarded, placementId)); }
void LogManager::AdComplete(bool rewarded, const std::string& placementId) {
  Report(AdLine("ad_complete", rewarded, placementId));
}
void LogManager::ABTest(const std::string& variantName) { Report("ab_test variant=" + variantName); }

}  // namespace mallowby
