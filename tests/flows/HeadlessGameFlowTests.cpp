// The game through the headless runner: scripted clicks on the screens' buttons, whole levels
// played by a script, and what the summary says of the game at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless/HeadlessRunner.h"
#include "engine/core/World.h"
#include "engine/ui/Selectable.h"
#include "game/base/LevelData.h"
#include "game/core/LevelManager.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"
#include "tools/levelbot/BotSession.h"

namespace {

using mbtest::TempDir;

mb::RunnerOptions GameOptions(const TempDir& dir, std::string script) {
  mb::RunnerOptions o;
  o.scriptText = std::move(script);
  o.dataDirectory = dir.Str();
  o.assetDirectory = MB_BUILD_DIR "/assets";
  o.quiet = true;
  return o;
}

// The settings button opens the settings popup over the home screen.
TEST(HeadlessGame, ClickPressesAButtonOfAScreensPrefabAndTheSummaryNamesStateScreensAndLevel) {
  TempDir dir;
  int clicks = 0;
  bool listening = false;
  mb::RunnerHooks hooks;
  hooks.afterFrame = [&](mb::World& w) {
    mb::GameObject* g = listening ? nullptr : w.FindByPath("HomeScreen/SettingsButton");
    if (auto* button = g ? g->GetComponent<mb::Button>() : nullptr) {
      button->onClick.AddListener([&](bool) { ++clicks; });
      listening = true;
    }
    return false;
  };
  // The home screen shows a quarter of a second after the state: the click comes later.
  const mb::RunnerResult r =
      mb::RunHeadless(GameOptions(dir, "wait 1s\nclick HomeScreen/SettingsButton\nwait 1s"), nullptr, hooks);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, 0u);
  EXPECT_EQ(clicks, 1);
  const auto summary = nlohmann::json::parse(r.summaryJson);
  EXPECT_EQ(summary["state"], "Menu") << "a press on a button starts no run";
  EXPECT_EQ(summary["level"], 0);
  const auto& screens = summary["screens"];
  ASSERT_TRUE(screens.is_array());
  for (const char* shown : {"UIGeneralController", "UISettingController", "UIStartController"})
    EXPECT_NE(std::find(screens.begin(), screens.end(), shown), screens.end()) << shown << " in " << screens;
  EXPECT_TRUE(std::is_sorted(screens.begin(), screens.end())) << screens;
}

// The social SDK's screen over the home screen: the game's time stands still from the frame after
// "sdk-cover" until "sdk-close", and runs at its usual pace afterwards.
TEST(HeadlessGame, TheGamesTimeStandsStillWhileTheSocialSdkCoversIt) {
  TempDir dir;
  std::vector<double> gameTime;  // after each frame, from frame 1
  mb::RunnerHooks hooks;
  hooks.afterFrame = [&](mb::World& w) {
    gameTime.push_back(w.GetTime().time);
    return false;
  };
  // Frame 121 covers, frame 241 closes; the run ends at frame 360.
  mb::RunnerOptions o = GameOptions(dir, "wait 2s\nsdk-cover\nwait 2s\nsdk-close\nwait 2s");
  o.frames = 360;
  const mb::RunnerResult r = mb::RunHeadless(o, nullptr, hooks);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, 0u);
  ASSERT_EQ(gameTime.size(), 360u);
  auto at = [&](size_t frame) { return gameTime[frame - 1]; };
  EXPECT_GT(at(120), at(60)) << "the game's time ran before the cover";
  EXPECT_EQ(at(240), at(122)) << "the game's time moved while covered";
  EXPECT_NEAR(at(360) - at(300), 1.0, 0.02) << "the game's time runs at its pace again";
}

// The script is the level bot's input of a session on the same build, so the test follows the
// levels as they are tuned; the runner replays it frame for frame.
TEST(HeadlessGame, AScriptThatPlaysTwoWholeLevelsEndsOnTheThirdLevelsHomeScreenWithBothRecordsSaved) {
  std::string script;
  {
    TempDir botDir;
    mbbot::BotSession bot(MB_BUILD_DIR "/assets", botDir.Str());
    ASSERT_TRUE(bot.BootToMenu());
    for (int level = 0; level < 2; ++level) {
      SCOPED_TRACE("level " + std::to_string(level));
      ASSERT_EQ(bot.Play().result, mallowby::GameState::Success);
      std::string error;
      ASSERT_TRUE(bot.Next(error)) << error;
    }
    script = bot.Script();
  }
  ASSERT_NE(script.find("click SuccessPopup/Panel/NextButton"), std::string::npos) << script;

  TempDir dir;
  const mb::RunnerResult r = mb::RunHeadless(GameOptions(dir, script), nullptr);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, 0u);
  const auto summary = nlohmann::json::parse(r.summaryJson);
  EXPECT_EQ(summary["state"], "Menu");
  EXPECT_EQ(summary["level"], 2);
  EXPECT_EQ(summary["screens"], nlohmann::json::array({"UIGeneralController", "UIStartController"}));

  mbtest::GameWorld saved(dir.Str());  // reads the file the run left
  EXPECT_EQ(mallowby::SaveData::GetInt("CurrentLevel", -1), 2);
  std::vector<mallowby::LevelData> records;
  std::string error;
  const auto text = mallowby::SaveData::Savedatabase().GetJsonString("LevelDataList");
  ASSERT_TRUE(text && mallowby::LevelData::ListFromJson(*text, records, error)) << error;
  ASSERT_GE(records.size(), 3u);
  for (int level = 0; level < 2; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    EXPECT_TRUE(records[level].isCleared);
    EXPECT_GT(records[level].mileage, 0);
  }
  EXPECT_FALSE(records[2].isCleared);
  EXPECT_GT(mallowby::SaveData::GetInt("OwnedCoin", 0), 0);
}

}  // namespace
