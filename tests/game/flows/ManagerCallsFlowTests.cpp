// The managers' calls into the other game folders (services, analytics, advertisements, the coin
// ledger, the screens), seen from the whole game in the order a player meets them.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "tests/game/flows/FlowPlayer.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::PlayManager;
using mbtest::GameWorld;
using mbtest::InterstitialEveryRun;
using mbtest::TempDir;

// Checks the order of calls between managers by reading the game's log, where each service,
// advertisement, analytics and state call leaves a line. A test notes the log's length before an
// action and then looks for the expected texts in turn from that point. Values that the log does
// not show, such as the balance at the moment of success, come from a state subscription or from
// the managers and the save data. The runs here are ended by direct calls to the play manager, so
// their results are fixed numbers.
constexpr mb::Vec2 kOutside{540, 700};

// Every text of `texts` in a line of `log` at or after `from`, each in a later line than the one
// before it.
testing::AssertionResult InOrder(const mb::MemorySink& log, size_t from, std::initializer_list<const char*> texts) {
  const auto entries = log.Entries();
  size_t at = from;
  for (const char* text : texts) {
    while (at < entries.size() && entries[at].line.find(text) == std::string::npos) ++at;
    if (at == entries.size()) return testing::AssertionFailure() << "\"" << text << "\" is missing or out of order";
    // Moving past the matched line means one line cannot serve two texts. If "A" matches entry 4,
    // the search for "B" starts at entry 5.
    ++at;
  }
  return testing::AssertionSuccess();
}

TEST(ManagerCalls, TheBootStartsTheServicesThenReportsTheExperiment) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_TRUE(InOrder(game.Log(), 0,
                      {"[Attribution] Initialise the social SDK", "[Tracking] Request tracking consent",
                       "[Reminder] Cancel pending reminders", "[Analytics] ab_test variant="}));
  // The SDK answers a frame or two after it was asked.
  EXPECT_TRUE(
      InOrder(game.Log(), 0, {"[Attribution] Initialise the social SDK", "[Attribution] Report the app activation"}));
  EXPECT_TRUE(game.Log().Contains("[Analytics] game_start"));
  EXPECT_EQ(game.Log().CountContaining("[GameManager] No ServicesManager"), 0u);
}

TEST(ManagerCalls, ARunStartsAndEndsInTheOrderOfItsReportsAdvertisementsAndCoins) {
  TempDir dir;
  GameWorld game(dir.Str(), InterstitialEveryRun(dir));
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  auto* coins = mallowby::CoinManager::Instance();
  // Stays at -1 if Success is never published, so a missing event cannot pass for a balance of
  // zero.
  int balanceAtSuccess = -1;
  // Declared after the game and the captured variables, the bag is destroyed before them, so the
  // callback does not outlive what it refers to.
  mb::DisposeBag bag;
  pm->OnGameStateChanged()
      .Subscribe([&](const mallowby::State& s) {
        if (s.CurrentGameState == GameState::Success) balanceAtSuccess = coins->OwnedCoin.Value();
      })
      .AddTo(bag);

  // Searching from the current end of the log keeps lines written during the boot from matching.
  size_t from = game.Log().Entries().size();
  game.Tap(kOutside);
  ASSERT_EQ(game.State(), GameState::Playing);
  EXPECT_TRUE(InOrder(game.Log(), from,
                      {"[Analytics] level_start level=0", "[Tracking] Activate advertiser tracking", "State: Playing",
                       "[AdManager] Load the rewarded advertisements"}));
  EXPECT_EQ(mallowby::SaveData::GetInt("RequestedATE", 0), 1);

  // Ending the run without reaching the goal first is what makes it a failure.
  pm->EndGame();  // a failed run
  EXPECT_TRUE(InOrder(game.Log(), from,
                      {"[AdManager] ShowAd Interstitial", "[Analytics] level_fail level=0", "State: GameOver"}));

  // The game has to be back at the menu, because a tap starts a run only there. The mark is also
  // moved, so the failed run's interstitial line cannot stand in for the second one.
  pm->Home();
  from = game.Log().Entries().size();
  game.Tap(kOutside);
  // The run's earnings and the owned balance are separate values, so both are set to 40, as if the
  // coins had been picked up during play.
  coins->earnedCoin = 40;
  coins->AddCoin(40);
  pm->CurrentStar = 2;
  pm->Goal();
  // The rate has to be set before the run ends, because ending it pays the bonus. With 40 earned
  // and a rate of 3, a further 80 is added to the 40 already owned, which gives 120.
  coins->bonusRate = 3;
  pm->EndGame();
  EXPECT_TRUE(InOrder(
      game.Log(), from,
      {"[AdManager] ShowAd Interstitial", "[Analytics] level_complete level=0 bonus=3 stars=2", "State: Success"}));
  EXPECT_EQ(balanceAtSuccess, 40) << "the bonus is credited after the success is published";
  EXPECT_EQ(coins->OwnedCoin.Value(), 120);
  EXPECT_EQ(mallowby::LevelManager::Instance()->DataList()[0].coin, 120) << "the record holds coins x rate";
  EXPECT_EQ(mallowby::SaveData::GetInt("OwnedCoin", 0), 120);
}

TEST(ManagerCalls, CompletingEveryLevelShowsTheHomeScreenAtOnce) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  game.Tap(kOutside);
  auto* home = game.World().FindByPath("HomeScreen")->GetComponent<mb::Canvas>();
  // Without this check the later one would prove nothing, as the home screen might have been
  // visible all along.
  ASSERT_FALSE(home->Enabled()) << "a run hides the home screen";
  mallowby::LevelManager::Instance()->CompleteAll();
  game.StepSeconds(0.3f);  // the home screen shows a quarter second after it is asked to
  EXPECT_TRUE(home->Enabled());
  EXPECT_TRUE(mallowby::LevelManager::Instance()->DataList()[0].isCleared);
}

}  // namespace
