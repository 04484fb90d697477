// The loop of runs as a player goes round it: a run, its result popup, then the next level, a
// retry or a continue after an advertisement, and the way home from a run by the back key.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "game/base/LevelData.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "tests/game/flows/FlowPlayer.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::AdManager;
using mallowby::AdName;
using mallowby::CoinManager;
using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::PlayManager;
using mallowby::StageManager;
using mbtest::ClickWhenShown;
using mbtest::GameWorld;
using mbtest::InterstitialEveryRun;
using mbtest::PlayRun;
using mbtest::Shows;
using mbtest::TempDir;

// ClickWhenShown and FindByPath both take these paths, so renaming a popup, its panel or a button
// stops the tests at the first click on it.
constexpr const char* kTwice = "SuccessPopup/Panel/TwiceButton";
constexpr const char* kNext = "SuccessPopup/Panel/NextButton";
constexpr const char* kRetry = "FailedPopup/Panel/RetryButton";
constexpr const char* kSkip = "FailedPopup/Panel/SkipButton";

// Every state published from now on, as (current, previous).
class StateLog {
 public:
  // The PlayManager must already exist, so a log is made after BootToMenu. The subscription
  // captures this, so a log has to stay at the address where it was made.
  StateLog() {
    PlayManager::Instance()
        ->OnGameStateChanged()
        .Subscribe([this](const mallowby::State& s) {
          states.push_back({s.CurrentGameState, s.PreviousGameState});
        })
        .AddTo(_bag);
  }
  std::vector<std::pair<GameState, GameState>> states;

 private:
  // Declared after states, so it is destroyed before the list that the subscriber writes to.
  mb::DisposeBag _bag;
};

// Reads the level records from the save that is open now. Without a "LevelDataList" entry the list
// stays empty, and a parse error is not passed on, so a caller checks the size before indexing.
std::vector<mallowby::LevelData> StoredRecords() {
  std::vector<mallowby::LevelData> records;
  std::string error;
  if (auto text = mallowby::SaveData::Savedatabase().GetJsonString("LevelDataList"))
    mallowby::LevelData::ListFromJson(*text, records, error);
  return records;
}

// A missing object or label gives a message instead of a null, so a failed comparison prints the
// path. The message for "PlayingScreen/LevelNumber" holds no '2', so a lost label cannot pass for
// level 2.
std::string LabelText(GameWorld& game, const std::string& path) {
  mb::GameObject* g = game.World().FindByPath(path);
  auto* label = g ? g->GetComponentInChildren<mb::Label>(true) : nullptr;
  return label ? label->text : "(no label at " + path + ")";
}

// Without a stage or a player the result lies far outside any level, so a blob that vanished after
// its position was noted fails the comparison instead of crashing the test.
float PlayerX() {
  auto* stage = StageManager::Instance();
  auto* player = stage ? stage->GetPlayerController() : nullptr;
  return player ? player->GetTransform().Position().x : -1e9f;
}

TEST(ResultLoop, AFirstLaunchClearsLevel1DoublesItsRewardAndGoesOnToLevel2WithAllOfItSaved) {
  TempDir dir;
  // Kept outside the block because the checks on the saved file need them after the first game is
  // gone.
  int reward = 0;
  int stars = 0;
  {
    // The first game lives in a block of its own: its destruction writes the save, and that must
    // be done before a second world opens the same directory.
    GameWorld game(dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    auto* coins = CoinManager::Instance();
    auto* ads = AdManager::Instance();
    auto* lm = LevelManager::Instance();
    // Levels count from 0, so 0 is level 1 here and 1 is level 2 further down.
    ASSERT_EQ(lm->CurrentLevel(), 0);
    ASSERT_EQ(coins->OwnedCoin.Value(), 0);

    ASSERT_EQ(PlayRun(game), GameState::Success);
    EXPECT_TRUE(Shows(game, "UISuccessController"));
    reward = coins->CalcBonusCoin();
    stars = PlayManager::Instance()->CurrentStar.Value();
    // With a reward of 0 the doubled amount would equal the single one and the checks below would
    // prove nothing.
    ASSERT_GT(reward, 0);
    // The run's reward is already credited when the popup shows. The advertisement adds the same
    // amount once more: 30 coins would become 60.
    ASSERT_EQ(coins->OwnedCoin.Value(), reward);

    ASSERT_TRUE(ClickWhenShown(game, kTwice));
    EXPECT_EQ(ads->RequestCount(AdName::ExtraCoins), 1);
    EXPECT_EQ(coins->OwnedCoin.Value(), reward) << "asking for the advertisement pays nothing yet";
    mb::GameObject* twice = game.World().FindByPath(kTwice);
    mb::GameObject* next = game.World().FindByPath(kNext);
    ASSERT_TRUE(twice && next);
    // Noted while the button still shows, because the reward hides it and moves the next button to
    // this spot.
    const mb::Vec3 twiceAt = twice->GetTransform().Position();
    ASSERT_TRUE(game.WatchAd()) << "the test advertisement plays to its reward and closes";
    EXPECT_EQ(coins->OwnedCoin.Value(), 2 * reward);
    EXPECT_FALSE(twice->ActiveInHierarchy());
    const mb::Vec3 nextAt = next->GetTransform().Position();
    EXPECT_NEAR(nextAt.x, twiceAt.x, 1e-3f);
    EXPECT_NEAR(nextAt.y, twiceAt.y, 1e-3f);

    ASSERT_TRUE(ClickWhenShown(game, kNext));
    EXPECT_EQ(game.State(), GameState::Loading);
    ASSERT_TRUE(mbtest::WaitForHome(game));
    EXPECT_EQ(lm->CurrentLevel(), 1);
    game.StepSeconds(0.5f);  // the home screen shows a quarter of a second after the state
    EXPECT_TRUE(Shows(game, "UIStartController"));
    EXPECT_FALSE(Shows(game, "UISuccessController"));
    // The strip's cursor marks level 2.
    mb::GameObject* cursor = game.World().FindByPath("HomeScreen/LevelSelect/Viewport/Content/Cursor");
    // Panels are named from 1, so "Level2" belongs to CurrentLevel 1.
    mb::GameObject* level2 = game.World().FindByPath("HomeScreen/LevelSelect/Viewport/Content/Panels/Level2");
    ASSERT_TRUE(cursor && level2);
    EXPECT_TRUE(cursor->ActiveInHierarchy());
    EXPECT_NEAR(cursor->GetTransform().Position().x, level2->GetTransform().Position().x, 1e-2f);

    game.Tap(mbtest::kOutside);
    ASSERT_EQ(game.State(), GameState::Playing);
    EXPECT_NE(LabelText(game, "PlayingScreen/LevelNumber").find('2'), std::string::npos)
        << LabelText(game, "PlayingScreen/LevelNumber");
  }
  GameWorld restarted(dir.Str());  // not booted: only the file the game's end wrote is read
  // The default of -1 tells a missing entry from a saved 0.
  EXPECT_EQ(mallowby::SaveData::GetInt("OwnedCoin", -1), 2 * reward);
  EXPECT_EQ(mallowby::SaveData::GetInt("CurrentLevel", -1), 1);
  const std::vector<mallowby::LevelData> records = StoredRecords();
  ASSERT_GE(records.size(), 2u);
  EXPECT_TRUE(records[0].isCleared);
  EXPECT_EQ(records[0].star, stars);
  EXPECT_EQ(records[0].coin, reward) << "the record keeps the run's reward, not the doubled one";
  // Level 2 was started, but the block ended in the middle of its run, so its record must stay
  // uncleared.
  EXPECT_FALSE(records[1].isCleared);
}

TEST(ResultLoop, ARunLostOnAnEnemyShowsTheFailedPopupAndRetryLoadsTheLevelAgain) {
  TempDir dir;
  GameWorld game({}, mbtest::WithoutTutorial(dir));
  ASSERT_TRUE(game.BootToMenu());
  ASSERT_EQ(PlayRun(game, /*drive=*/false), GameState::GameOver) << "the first big enemy ends an idle run";
  EXPECT_TRUE(Shows(game, "UIFailedController"));
  // An id rather than a pointer, since the reload replaces the stage and only the id can still be
  // compared afterwards.
  const mb::ObjectId stageBefore = StageManager::Instance()->Id();
  // Made after the run, so the log holds just what the retry causes.
  StateLog log;

  ASSERT_TRUE(ClickWhenShown(game, kRetry));
  ASSERT_TRUE(mbtest::WaitForHome(game));
  const std::vector<std::pair<GameState, GameState>> want = {{GameState::Loading, GameState::GameOver},
                                                             {GameState::Menu, GameState::Loading}};
  // Comparing the whole list also catches a state published twice or an extra one in between.
  EXPECT_EQ(log.states, want);
  EXPECT_EQ(LevelManager::Instance()->CurrentLevel(), 0);
  EXPECT_NE(StageManager::Instance()->Id(), stageBefore) << "the level's scene was loaded again";
  game.StepSeconds(1);
  EXPECT_FALSE(Shows(game, "UIFailedController"));
  EXPECT_TRUE(Shows(game, "UIStartController"));
  EXPECT_EQ(PlayRun(game, false), GameState::GameOver) << "the reloaded level plays again";
}

TEST(ResultLoop, AContinueAfterTheAdvertisementGoesOnFromWhereTheRunFailedAtTheStartingSize) {
  TempDir dir;
  GameWorld game({}, mbtest::WithoutTutorial(dir));
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  auto* ads = AdManager::Instance();
  // Read at the menu, before an enemy can shrink the blob.
  const float startSize = pm->CurrentSize.Value();
  // Started by hand rather than with PlayRun, so that the stars can be set in the middle of the
  // run.
  game.Tap(mbtest::kOutside);
  ASSERT_EQ(game.State(), GameState::Playing);
  pm->CurrentStar = 2;  // two stars picked up on the way: the overlay's trail shows them
  ASSERT_TRUE(game.StepUntil([&] { return game.State() == GameState::GameOver; }, 60 * 60))
      << "the first big enemy ends an idle run";
  // The blob must have lost size, or finding the starting size again after the continue would
  // prove nothing.
  ASSERT_LT(pm->CurrentSize.Value(), startSize);
  const float failedAt = PlayerX();
  const std::string levelText = LabelText(game, "PlayingScreen/LevelNumber");
  mb::GameObject* twoStars = game.World().FindByPath("PlayingScreen/Stars/Stars2");
  ASSERT_TRUE(twoStars && twoStars->ActiveSelf());
  StateLog log;

  ASSERT_TRUE(ClickWhenShown(game, kSkip));
  EXPECT_EQ(ads->RequestCount(AdName::GameOver), 1);
  EXPECT_EQ(game.State(), GameState::GameOver) << "nothing happens before the advertisement's reward";
  ASSERT_TRUE(game.WatchAd()) << "the test advertisement plays to its reward and closes";
  ASSERT_FALSE(log.states.empty());
  // The previous state shows that the run resumed straight from GameOver, with no Loading or Menu
  // between.
  EXPECT_EQ(log.states.back(), std::make_pair(GameState::Playing, GameState::GameOver));
  EXPECT_FLOAT_EQ(pm->CurrentSize.Value(), startSize);
  // The tolerance leaves room for a little movement between the reward and this check; a restart
  // from the beginning of the level would miss it.
  EXPECT_NEAR(PlayerX(), failedAt, 0.5f) << "the run goes on where it failed";
  EXPECT_EQ(pm->CurrentStar.Value(), 2);
  EXPECT_TRUE(twoStars->ActiveSelf()) << "the overlay was not reset as for a new run";
  EXPECT_EQ(LabelText(game, "PlayingScreen/LevelNumber"), levelText);

  game.StepSeconds(1);
  EXPECT_GT(PlayerX(), failedAt + 1) << "the blob walks on";
  EXPECT_FALSE(Shows(game, "UIFailedController"));
  EXPECT_TRUE(Shows(game, "UIPlayingController"));
}

TEST(ResultLoop, TheBackKeyDuringARunGoesHomeAndReloadsTheLevelWithoutAnInterstitial) {
  TempDir dir;
  // These settings make an interstitial due at the end of every run. Without them a count of 0
  // after the back key would say nothing, and the last run of the test confirms that they work.
  GameWorld game(dir.Str(), InterstitialEveryRun(dir, /*tutorial=*/false));
  ASSERT_TRUE(game.BootToMenu());
  auto* ads = AdManager::Instance();
  game.Tap(mbtest::kOutside);
  game.StepSeconds(1);
  ASSERT_EQ(game.State(), GameState::Playing);
  const mb::ObjectId stageBefore = StageManager::Instance()->Id();

  // Press and release go into separate steps, so the game sees the key down for one whole frame.
  game.Step([](mb::Input& in) { in.KeyPress(mb::Key::Escape); });
  game.Step([](mb::Input& in) { in.KeyRelease(mb::Key::Escape); });
  ASSERT_TRUE(mbtest::WaitForHome(game));
  EXPECT_NE(StageManager::Instance()->Id(), stageBefore) << "the level was loaded again";
  EXPECT_EQ(ads->RequestCount(AdName::Interstitial), 0);
  game.StepSeconds(0.5f);
  EXPECT_TRUE(Shows(game, "UIStartController"));
  EXPECT_FALSE(Shows(game, "UIPlayingController"));

  // The same settings make the end of a run due one.
  ASSERT_EQ(PlayRun(game, false), GameState::GameOver);
  // Exactly one, so the run left by the back key has not been counted late either.
  EXPECT_EQ(ads->RequestCount(AdName::Interstitial), 1);
}

}  // namespace
