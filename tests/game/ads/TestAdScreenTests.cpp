// The built-in test network's screens in the booted game, as a player meets them: the full-screen
// advertisement's countdown while the game stands still, its backdrop that swallows taps, its close
// button, and the banner strip from the second level on.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/core/LevelManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/platform/TestAdNetwork.h"
#include "game/ui/UISuccessController.h"
#include "tests/game/flows/FlowPlayer.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::AdManager;
using mallowby::AdName;
using mallowby::GameState;
using mallowby::TestAdNetwork;
using mbtest::GameWorld;

// Paths from a root object down to the parts of the advertisement's screen that the tests read or
// click.
constexpr const char* kCountdown = "AdNetwork/TestAd/Card/Badge/Countdown";
constexpr const char* kClose = "AdNetwork/TestAd/Card/CloseButton";

// The booted game on its home screen with its test network; the rewarded advertisements have had
// their latency (unscaled time) to load.
struct Booted {
  // Googletest's ASSERT macros cannot be used in a constructor, so the outcome is kept in ok. Each
  // test must assert it first, because network and ads may be null when it is false.
  Booted() {
    ok = game.BootToMenu();
    mb::GameObject* object = game.World().FindByPath("AdNetwork");
    network = object ? object->GetComponent<TestAdNetwork>() : nullptr;
    ads = AdManager::Instance();
    ok = ok && network && ads;
    if (ok) game.StepSeconds(1);
  }
  // Shows the earn-coins advertisement straight from the ad manager; false when none showed.
  bool ShowRewarded() {
    ads->ShowAd(AdName::EarnCoin);
    // The limit is in frames: 30 of them are half a second at the 60 per second that the banner
    // test's 120 frames for two seconds imply.
    return game.StepUntil([this] { return network->Showing(); }, 30);
  }
  std::string Countdown() {
    mb::GameObject* g = game.World().FindByPath(kCountdown);
    auto* label = g ? g->GetComponent<mb::Label>() : nullptr;
    // The fallback text makes a missing label show up as a readable mismatch rather than a null
    // access.
    return label ? label->text : "(no countdown)";
  }
  bool BannerShown() {
    auto* canvas = network->BannerStrip()->GetComponent<mb::Canvas>();
    return canvas && canvas->Enabled();
  }

  GameWorld game;
  TestAdNetwork* network = nullptr;
  AdManager* ads = nullptr;
  bool ok = false;
};

TEST(TestAdScreen, TheCountdownRunsOnUnscaledTimeWhileTheGamesTimeStandsStill) {
  Booted b;
  ASSERT_TRUE(b.ok);
  // A reference, so the later checks read the live values, while gameTime and realTime below are
  // copies taken as the advertisement appears.
  mb::Time& time = b.game.World().GetTime();
  ASSERT_TRUE(b.ShowRewarded());
  EXPECT_EQ(time.timeScale, 0.0f);
  EXPECT_EQ(b.Countdown(), "5");
  const double gameTime = time.time;
  const double realTime = time.unscaledTime;

  b.game.StepSeconds(1.5f);
  // The label rounds the remaining time up: 5 minus 1.5 leaves 3.5 and shows 4. After two more
  // seconds 1.5 remain and it shows 2.
  EXPECT_EQ(b.Countdown(), "4");
  b.game.StepSeconds(2);
  EXPECT_EQ(b.Countdown(), "2");
  EXPECT_EQ(time.time, gameTime) << "the game's time moved under the advertisement";
  // 1.5 and 2 seconds were stepped. The tolerance of 0.05 is three frames, which allows for
  // whole-frame stepping.
  EXPECT_NEAR(time.unscaledTime - realTime, 3.5, 0.05);

  // About 1.5 seconds of the countdown remain, so 120 frames, or two seconds, are enough for it to
  // end by itself.
  ASSERT_TRUE(b.game.StepUntil([&] { return !b.network->Showing(); }, 120)) << "the countdown did not end it";
  EXPECT_EQ(time.timeScale, 1.0f) << "the game's time scale is given back";
}

TEST(TestAdScreen, ATapOnTheAdvertisementStartsNoRunAndClicksNothingUnderIt) {
  Booted b;
  ASSERT_TRUE(b.ok);
  // Taken while the home screen is uncovered, so the click below lands exactly where the settings
  // button was before the advertisement covered it.
  const mb::Vec2 settings = b.game.ScreenPointOf("HomeScreen/SettingsButton");
  ASSERT_TRUE(b.ShowRewarded());
  b.game.StepSeconds(0.5f);

  b.game.Tap(mbtest::kOutside);
  b.game.Click(settings);
  b.game.StepSeconds(0.5f);
  EXPECT_EQ(b.game.State(), GameState::Menu) << "the tap went through to the course";
  EXPECT_FALSE(mbtest::Shows(b.game, "UISettingController")) << "the click went through to the home screen";
  EXPECT_TRUE(b.network->Showing());

  // Once it is closed the same tap starts a run.
  b.network->CloseAd();
  b.game.StepFrames(3);
  // This is the control for the checks above: it proves that a tap at this point does start a run
  // when nothing covers it, so the earlier one was really swallowed.
  b.game.Tap(mbtest::kOutside);
  EXPECT_EQ(b.game.State(), GameState::Playing);
}

TEST(TestAdScreen, ItsCloseButtonEndsItEarlyAndTheDoubleCoinsAreNotPaid) {
  Booted b;
  ASSERT_TRUE(b.ok);
  auto* coins = mallowby::CoinManager::Instance();
  auto* success = b.game.World().FindByPath("SuccessPopup")->GetComponent<mallowby::UISuccessController>();
  ASSERT_NE(success, nullptr);
  // Set by hand so the popup has coins to multiply without a run being played first.
  coins->earnedCoin = 12;
  coins->bonusRate = 3;
  success->ShowPopup();
  ASSERT_TRUE(mbtest::ClickWhenShown(b.game, "SuccessPopup/Panel/TwiceButton"));
  ASSERT_TRUE(b.game.StepUntil([&] { return b.network->Showing(); }, 30));
  // Read with the advertisement already up, so the only thing left that could change it here is a
  // reward paid for the showing.
  const int balance = coins->OwnedCoin.Value();
  mb::Time& time = b.game.World().GetTime();

  b.game.StepSeconds(1);
  ASSERT_TRUE(mbtest::ClickWhenShown(b.game, kClose)) << "a rewarded advertisement has its close button from the start";
  b.game.StepFrames(3);
  EXPECT_FALSE(b.network->Showing());
  EXPECT_EQ(time.timeScale, 1.0f);
  // With the second stepped before the click this makes 7 seconds, more than the countdown's 5, so
  // a reward still tied to the countdown would have been paid by now.
  b.game.StepSeconds(6);  // past the end of the countdown it no longer has
  EXPECT_EQ(coins->OwnedCoin.Value(), balance) << "a reward for an advertisement left early";
  EXPECT_TRUE(b.game.World().FindByPath("SuccessPopup/Panel/TwiceButton")->ActiveSelf())
      << "the popup still offers the double coins";
}

TEST(TestAdScreen, TheBannerStripShowsOnceTheFirstLevelIsClearedAndTheSecondStarts) {
  Booted b;
  ASSERT_TRUE(b.ok);
  auto* levels = mallowby::LevelManager::Instance();
  // Levels count from zero, so 0 is the first level and the 1 checked below is the second.
  ASSERT_EQ(levels->CurrentLevel(), 0);
  EXPECT_FALSE(b.BannerShown());
  ASSERT_EQ(mbtest::PlayRun(b.game), GameState::Success);
  b.game.StepSeconds(1);
  // Clearing the level is not enough by itself; the banner must wait until the player has gone on
  // to the next one.
  EXPECT_FALSE(b.BannerShown()) << "shown before the second level started";

  ASSERT_TRUE(mbtest::ClickWhenShown(b.game, "SuccessPopup/Panel/NextButton"));
  ASSERT_TRUE(mbtest::WaitForHome(b.game));
  ASSERT_EQ(levels->CurrentLevel(), 1);
  // Polled rather than checked once, because the banner may need some frames after the home screen
  // returns.
  EXPECT_TRUE(b.game.StepUntil([&] { return b.BannerShown(); }, 120)) << "no banner within two seconds";
}

}  // namespace
