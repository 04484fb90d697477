// The screen router on the booted game: which screens each play state shows, the result popups, and
// the always-present overlay's coin counter and debug entry points.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlayingController.h"
#include "tests/game/ui/ScreensWorld.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::PlayManager;
using mallowby::UIManager;
using mbtest::GameWorld;
using screenstest::Active;
using screenstest::kOutside;
using screenstest::Shown;

// The character collection screen and its preview camera and light, as "Manager" has them.
constexpr const char* kCharacterScreen = "CharacterSelectScreen/Screen";
constexpr const char* kPreviewCamera = "CharacterSelectScreen/PreviewCamera";
constexpr const char* kPreviewLight = "CharacterSelectScreen/PreviewLight";

// The router's whole visibility table, state after state as a player meets them; "same" is the
// visibility the screen had before the state.
TEST(Router, EachStateShowsItsScreensAndLeavesTheOthersAsTheyWere) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  enum V { kHidden, kShown, kSame };
  const std::vector<std::string> screens = {"HomeScreen",     "PlayingScreen", "HUD",
                                            "GeneralOverlay", "LoadingScreen", kCharacterScreen};
  struct Case {
    const char* name;
    std::function<void()> enter;
    std::vector<V> expected;  // per screen, in the order above
    bool preview;             // the preview camera and light
  };
  const Case cases[] = {
      {"Menu at boot", [] {}, {kShown, kHidden, kHidden, kShown, kHidden, kHidden}, false},
      {"Playing from Menu", [&] { game.Tap(kOutside); }, {kHidden, kShown, kShown, kSame, kSame, kHidden}, false},
      {"Goal", [&] { pm->Goal(); }, {kSame, kSame, kSame, kSame, kSame, kSame}, false},
      {"Loading", [&] { pm->Loading(); }, {kHidden, kHidden, kHidden, kHidden, kShown, kHidden}, false},
      {"Playing from Loading",
       [&] { pm->UpdateState(GameState::Playing); },
       {kHidden, kShown, kShown, kSame, kSame, kHidden},
       false},
      {"Menu", [&] { pm->Home(); }, {kShown, kHidden, kHidden, kShown, kHidden, kHidden}, false},
      {"CharacterSelect", [&] { pm->CharacterSelect(); }, {kHidden, kHidden, kHidden, kHidden, kHidden, kShown}, true},
      {"Menu after CharacterSelect", [&] { pm->Home(); }, {kShown, kHidden, kHidden, kShown, kHidden, kHidden}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<bool> before;
    for (const auto& s : screens) before.push_back(Shown(game, s));
    c.enter();
    game.StepSeconds(0.5f);  // the home screen shows a quarter of a second after it is asked to
    for (size_t i = 0; i < screens.size(); ++i) {
      const bool want = c.expected[i] == kSame ? before[i] : c.expected[i] == kShown;
      EXPECT_EQ(Shown(game, screens[i]), want) << screens[i];
    }
    EXPECT_EQ(Active(game, kPreviewCamera), c.preview);
    EXPECT_EQ(Active(game, kPreviewLight), c.preview);
  }
}

TEST(Router, PlayingAfterAFailedRunKeepsTheRunsOverlayAndAPlayFromMenuResetsIt) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  auto* numLv = game.World().FindByPath("PlayingScreen/LevelNumber")->GetComponent<mb::Label>();
  auto* overlay = game.World().FindByPath("PlayingScreen")->GetComponent<mallowby::UIPlayingController>();

  game.Tap(kOutside);
  game.StepSeconds(0.5f);  // the result popups' closings, played when the run began, are over
  EXPECT_EQ(numLv->text, "1");
  pm->CurrentStar = 2;
  numLv->text = "7";  // a run's own value, which a reset would rewrite
  pm->EndGame();
  game.StepSeconds(1.5f);
  EXPECT_TRUE(Shown(game, "FailedPopup"));

  pm->SkipGame();  // the continue after the failed run's advertisement
  game.StepSeconds(0.5f);
  EXPECT_TRUE(Shown(game, "PlayingScreen"));
  EXPECT_TRUE(Shown(game, "HUD"));
  EXPECT_FALSE(Shown(game, "FailedPopup"));
  EXPECT_EQ(numLv->text, "7");
  EXPECT_EQ(overlay->ShownStar(), 2);

  pm->Home();
  game.StepSeconds(0.5f);
  game.Tap(kOutside);
  EXPECT_EQ(numLv->text, "1");
  EXPECT_EQ(overlay->ShownStar(), 0);
}

// Every state that switches screens plays both result popups' closings, open or not; Goal, Success
// and GameOver close nothing.
TEST(Router, EverySwitchClosesBothResultPopups) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  auto* router = UIManager::Instance();
  struct Case {
    const char* name;
    std::function<void()> enter;
    bool closes;
  };
  const Case cases[] = {
      {"Loading", [&] { pm->Loading(); }, true},
      {"Menu", [&] { pm->Home(); }, true},
      {"Playing from Menu", [&] { pm->UpdateState(GameState::Playing); }, true},
      {"Goal", [&] { pm->Goal(); }, false},
      {"Home again", [&] { pm->Home(); }, true},
      {"CharacterSelect", [&] { pm->CharacterSelect(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router->ShowSucsessUI();
    router->ShowFailUI();
    game.StepSeconds(1.5f);
    ASSERT_TRUE(Shown(game, "SuccessPopup"));
    ASSERT_TRUE(Shown(game, "FailedPopup"));
    c.enter();
    game.StepSeconds(0.5f);
    EXPECT_EQ(Shown(game, "SuccessPopup"), !c.closes);
    EXPECT_EQ(Shown(game, "FailedPopup"), !c.closes);
  }
  // Closing popups that are already closed shows nothing.
  pm->Home();
  game.StepSeconds(0.5f);
  pm->Loading();
  game.StepSeconds(0.5f);
  EXPECT_FALSE(Shown(game, "SuccessPopup"));
  EXPECT_FALSE(Shown(game, "FailedPopup"));
}

TEST(Router, AWonRunOpensTheSuccessPopupOverTheRunsOverlay) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  game.Tap(kOutside);
  game.StepSeconds(0.5f);
  pm->Goal();
  pm->EndGame();
  game.StepSeconds(1.5f);
  EXPECT_TRUE(Shown(game, "SuccessPopup"));
  EXPECT_FALSE(Shown(game, "FailedPopup"));
  EXPECT_TRUE(Shown(game, "PlayingScreen"));
  EXPECT_TRUE(Shown(game, "HUD"));
}

TEST(GeneralOverlay, TheCounterReadsTheCoinSpriteFollowedByTheBalance) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* coins = mallowby::CoinManager::Instance();
  auto* counter = game.World().FindByPath("GeneralOverlay/Coins")->GetComponent<mb::Label>();
  EXPECT_EQ(counter->text, "<sprite=\"IconCoin\" index=0>0");
  for (int balance : {1250, -5, 2147483647, 0}) {
    coins->OwnedCoin = balance;
    EXPECT_EQ(counter->text, "<sprite=\"IconCoin\" index=0>" + std::to_string(balance));
  }
}

TEST(GeneralOverlay, DebugEntriesShowOnlyInADevelopmentBuildThatIsNotCapturing) {
  struct Case {
    bool development;
    bool isAd;
    bool shown;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
    SCOPED_TRACE(testing::Message() << "development " << c.development << ", isAd " << c.isAd);
    GameWorld game;
    game.World().App().developmentBuild = c.development;
    if (c.isAd) game.World().Assets().AddSceneText("Manager", screenstest::ManagerScene("", "", true));
    ASSERT_TRUE(game.BootToMenu());
    ASSERT_EQ(mallowby::GameManager::Instance()->isAd, c.isAd);
    EXPECT_EQ(Active(game, "GeneralOverlay/DebugButton"), c.shown);
    EXPECT_EQ(Active(game, "GeneralOverlay/Fps"), c.shown);
  }
}

}  // namespace
