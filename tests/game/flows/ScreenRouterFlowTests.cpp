// The screens of every play state as a player meets them, seen from the canvases: what is shown in
// the frame of each state change, and once the transitions have played.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/core/PlayManager.h"
#include "game/economy/AdManager.h"
#include "tests/game/flows/FlowPlayer.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::PlayManager;
using mbtest::ClickWhenShown;
using mbtest::GameWorld;
using Screens = std::set<std::string>;

const std::string kStart = "UIStartController";
const std::string kPlaying = "UIPlayingController";
const std::string kHud = "HUDController";
const std::string kGeneral = "UIGeneralController";
const std::string kLoading = "UILoadingController";
const std::string kSuccess = "UISuccessController";
const std::string kFailed = "UIFailedController";
const std::string kCharacters = "UICharacterSelectController";

Screens Shown(GameWorld& game) {
  const std::vector<std::string> v = mbtest::Screens(game);
  return {v.begin(), v.end()};
}

// The screens shown in the frame of each state change, after the router switched them. The result
// popups are left out: one that was open is still playing its closing transition then.
class Switches {
 public:
  explicit Switches(GameWorld& game) {
    PlayManager::Instance()
        ->OnGameStateChanged()
        .Subscribe([this, &game](const mallowby::State& s) {
          Screens shown = Shown(game);
          shown.erase(kSuccess);
          shown.erase(kFailed);
          seen.push_back({s.CurrentGameState, std::move(shown)});
        })
        .AddTo(_bag);
  }
  std::vector<std::pair<GameState, Screens>> seen;

 private:
  mb::DisposeBag _bag;
};

struct Step {
  const char* name;
  std::function<bool(GameWorld&)> act;  // false: the player could not do it
  std::vector<std::pair<GameState, Screens>> atOnce;
  Screens settled;  // a second later
};

TEST(ScreenRouter, EveryStateShowsItsScreensFromTheFirstFrameAndAfterItsTransitions) {
  mbtest::TempDir dir;
  GameWorld game({}, mbtest::WithoutTutorial(dir));
  ASSERT_TRUE(game.BootToMenu());
  game.StepSeconds(0.5f);
  ASSERT_EQ(Shown(game), (Screens{kGeneral, kStart}));
  auto* pm = PlayManager::Instance();
  auto click = [](const char* path) { return [path](GameWorld& g) { return ClickWhenShown(g, path); }; };
  const Screens inRun{kGeneral, kHud, kPlaying};

  const Step steps[] = {
      {"a lost run",
       [](GameWorld& g) { return mbtest::PlayRun(g, false) == GameState::GameOver; },
       {{GameState::Playing, inRun}, {GameState::GameOver, inRun}},
       {kGeneral, kHud, kPlaying, kFailed}},
      {"the continue",
       [](GameWorld& g) {
         if (!ClickWhenShown(g, "FailedPopup/Panel/SkipButton")) return false;
         return g.WatchAd();
       },
       {{GameState::Playing, inRun}},
       inRun},
      {"lost again",
       [pm](GameWorld&) {
         pm->EndGame();
         return true;
       },
       {{GameState::GameOver, inRun}},
       {kGeneral, kHud, kPlaying, kFailed}},
      // The home screen shows a quarter of a second after the state.
      {"retry",
       click("FailedPopup/Panel/RetryButton"),
       {{GameState::Loading, {kLoading}}, {GameState::Menu, {kGeneral}}},
       {kGeneral, kStart}},
      {"a won run",
       [](GameWorld& g) { return mbtest::PlayRun(g) == GameState::Success; },
       {{GameState::Playing, inRun}, {GameState::Goal, inRun}, {GameState::Success, inRun}},
       {kGeneral, kHud, kPlaying, kSuccess}},
      {"next",
       click("SuccessPopup/Panel/NextButton"),
       {{GameState::Loading, {kLoading}}, {GameState::Menu, {kGeneral}}},
       {kGeneral, kStart}},
      {"the character button",
       click("HomeScreen/CharacterButton"),
       {{GameState::CharacterSelect, {kCharacters}}},
       {kCharacters}},
      {"home again",
       [pm](GameWorld&) {
         pm->Home();
         return true;
       },
       {{GameState::Menu, {kGeneral}}},
       {kGeneral, kStart}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    Switches switches(game);
    ASSERT_TRUE(step.act(game));
    game.StepSeconds(1);
    EXPECT_EQ(switches.seen, step.atOnce);
    EXPECT_EQ(Shown(game), step.settled);
  }
}

}  // namespace
