// The home screen between runs as a player uses it: the size upgrade, the level strip and the
// settings, each also across a restart on the same data directory.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "engine/ui/Selectable.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "tests/game/flows/FlowPlayer.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::CoinManager;
using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::PlayManager;
using mallowby::SaveData;
using mallowby::StageManager;
using mbtest::ClickWhenShown;
using mbtest::GameWorld;
using mbtest::Shows;
using mbtest::TempDir;

// Walks the home screen's buttons by their paths and checks each effect in several places: the
// managers' live values, the stored keys, the label texts and the shown screens. Two tests end
// their first game in an inner block and boot a second one on the same directory, which shows what
// was really saved. The level strip test stays in one game and uses the stage's object id to tell
// whether a level was loaded. Each test boots to the menu before it asks for a manager instance.
constexpr const char* kSizeUp = "HomeScreen/SizeUpButton";
constexpr const char* kPanels = "HomeScreen/LevelSelect/Viewport/Content/Panels/";
constexpr const char* kSettings = "HomeScreen/SettingsButton";
constexpr const char* kSound = "SettingsPopup/Panel/Sound";

// Joins the texts of all labels found under the path, each followed by a bar. The bar keeps a
// search from matching across two labels: "10" and "00" give "10|00|", which does not contain
// "1000". An unknown path gives an empty string.
std::string Texts(GameWorld& game, const std::string& path) {
  std::string all;
  mb::GameObject* g = game.World().FindByPath(path);
  std::vector<mb::Label*> labels;
  if (g) g->GetComponentsInChildren(labels, true);
  for (const mb::Label* l : labels) all += l->text + "|";
  return all;
}

TEST(Home, TheSizeUpgradeSpendsItsPriceGrowsTheBlobAndRefusesWhatTheBalanceCannotPay) {
  TempDir dir;
  float startSize = 0;
  {
    GameWorld game(dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    auto* coins = CoinManager::Instance();
    auto* pm = PlayManager::Instance();
    // The starting size is kept outside the block because the restarted game is compared with it
    // after this one is gone.
    startSize = pm->CurrentSize.Value();
    ASSERT_GT(startSize, 0);
    EXPECT_NE(Texts(game, kSizeUp).find("500"), std::string::npos) << Texts(game, kSizeUp);
    // 700 covers the first price of 500 and leaves 200, which is too little for the next price of
    // 1000. One grant therefore serves both the paid press and the refused one.
    coins->AddCoin(700);

    ASSERT_TRUE(ClickWhenShown(game, kSizeUp));
    EXPECT_EQ(coins->OwnedCoin.Value(), 200);
    EXPECT_EQ(SaveData::GetInt("PlayerScale", -1), 2);
    EXPECT_FLOAT_EQ(pm->CurrentSize.Value(), startSize + 1);
    EXPECT_NE(Texts(game, kSizeUp).find("1000"), std::string::npos) << Texts(game, kSizeUp);
    EXPECT_EQ(game.State(), GameState::Menu) << "a button press starts no run";

    ASSERT_TRUE(ClickWhenShown(game, kSizeUp));  // 200 of 1000: only the labels refresh
    EXPECT_EQ(coins->OwnedCoin.Value(), 200);
    EXPECT_EQ(SaveData::GetInt("PlayerScale", -1), 2);
    EXPECT_FLOAT_EQ(pm->CurrentSize.Value(), startSize + 1);
  }
  // The first game was destroyed at the closing brace, so this one can take its size and balance
  // only from the directory. The instances are fetched again because the earlier pointers belonged
  // to the old game.
  GameWorld restarted(dir.Str());
  ASSERT_TRUE(restarted.BootToMenu());
  EXPECT_FLOAT_EQ(PlayManager::Instance()->CurrentSize.Value(), startSize + 1) << "the upgrade is for good";
  EXPECT_EQ(CoinManager::Instance()->OwnedCoin.Value(), 200);
}

TEST(Home, TheLevelStripOfAReleaseBuildOpensAClearedLevelAndRefusesALockedOne) {
  GameWorld game;
  ASSERT_FALSE(game.World().App().developmentBuild);
  ASSERT_TRUE(game.BootToMenu());
  auto* lm = LevelManager::Instance();
  // The test presses the panel of the third level, so the configured list must have at least
  // three.
  ASSERT_GE(lm->SceneNames().size(), 3u);
  ASSERT_EQ(mbtest::PlayRun(game), GameState::Success);
  ASSERT_TRUE(ClickWhenShown(game, "SuccessPopup/Panel/NextButton"));
  ASSERT_TRUE(mbtest::WaitForHome(game));
  ASSERT_EQ(lm->CurrentLevel(), 1);
  // A loaded level brings a new stage object with another id. An unchanged id therefore proves
  // that no load took place, even if the level ends up the same.
  const mb::ObjectId stage = StageManager::Instance()->Id();

  // Level 3 is locked: level 2 is not cleared yet.
  ASSERT_TRUE(ClickWhenShown(game, std::string(kPanels) + "Level3")) << "the panel is there to be pressed";
  // A few frames pass so that a load wrongly started by the press would have time to show.
  game.StepFrames(3);
  EXPECT_EQ(lm->CurrentLevel(), 1);
  EXPECT_EQ(game.State(), GameState::Menu);
  EXPECT_EQ(StageManager::Instance()->Id(), stage) << "nothing was loaded";
  EXPECT_EQ(SaveData::GetInt("CurrentLevel", -1), 1);

  // Panels count from 1 and level indices from 0, so the panel Level1 selects index 0.
  ASSERT_TRUE(ClickWhenShown(game, std::string(kPanels) + "Level1"));
  EXPECT_EQ(lm->CurrentLevel(), 0);
  EXPECT_EQ(SaveData::GetInt("CurrentLevel", -1), 0);
  ASSERT_TRUE(mbtest::WaitForHome(game));
  EXPECT_NE(StageManager::Instance()->Id(), stage) << "the cleared level was loaded";
  game.StepSeconds(0.5f);
  EXPECT_TRUE(Shows(game, "UIStartController"));
  mb::GameObject* panels = game.World().FindByPath("HomeScreen/LevelSelect/Viewport/Content/Panels");
  ASSERT_TRUE(panels);
  EXPECT_EQ(panels->GetTransform().Children().size(), lm->SceneNames().size()) << "one panel per level, rebuilt";
  // With the bot switched off nobody steers, so the run is lost. That shows the reloaded level is
  // playable, and the loss leaves the current level at 0.
  EXPECT_EQ(mbtest::PlayRun(game, false), GameState::GameOver) << "level 1 plays again";
  EXPECT_EQ(lm->CurrentLevel(), 0);
}

TEST(Home, SoundSwitchedOffInTheSettingsStaysOffAfterARestart) {
  TempDir dir;
  {
    GameWorld game(dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    auto* audio = game.World().Get<mb::AudioSystem>();
    ASSERT_TRUE(audio);
    ASSERT_TRUE(ClickWhenShown(game, kSettings));
    EXPECT_TRUE(Shows(game, "UISettingController"));
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 0.7f) << "opening the settings applies the stored sound (on)";
    auto* sound = game.World().FindByPath(kSound)->GetComponent<mb::Toggle>();
    ASSERT_TRUE(sound);
    EXPECT_TRUE(sound->IsOn());

    ASSERT_TRUE(ClickWhenShown(game, kSound));
    EXPECT_FALSE(sound->IsOn());
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 0);
    // The default of -1 tells a key that was never written apart from a stored 0, which here means
    // off.
    EXPECT_EQ(SaveData::GetInt("SoundOn", -1), 0);
    ASSERT_TRUE(ClickWhenShown(game, "SettingsPopup/Panel/CloseButton"));
    game.StepSeconds(1);
    EXPECT_FALSE(Shows(game, "UISettingController"));
    EXPECT_EQ(game.State(), GameState::Menu) << "no press on the popup started a run";
  }
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  // The settings are opened before the volume is read, since opening them applies the stored
  // sound.
  ASSERT_TRUE(ClickWhenShown(game, kSettings));
  EXPECT_FLOAT_EQ(game.World().Get<mb::AudioSystem>()->MasterVolume(), 0);
  EXPECT_FALSE(game.World().FindByPath(kSound)->GetComponent<mb::Toggle>()->IsOn());
}

}  // namespace
