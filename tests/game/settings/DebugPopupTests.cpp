// The debug popup: the back key it owns, its three actions, and its frame-rate readout.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"
#include "tests/game/settings/SettingsWorld.h"

namespace {

using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::PlayManager;
using mallowby::SaveData;
using mallowby::UIDebugController;
using mbtest::ClickObject;
using mbtest::GameWorld;
using mbtest::OpenDebug;
using mbtest::TempDir;

// Opens the debug popup in a booted game, clicks its buttons by object path, and reads the outcome
// from the managers, the save data and the log. Several actions reload the level, so the tests
// step frames until the home screen's canvas is enabled again instead of checking at once. The
// back key is tried from three game states, each in a fresh world. The frame-rate readout is
// tested first as a plain function and then as the label on screen.
constexpr mb::Vec2 kOutside{540, 700};
const std::string kPanel = "DebugPopup/Panel/";

// Every end of a run is due an interstitial, from level 0 on: an end of a run that slipped into the
// back key's path would ask for one.
mallowby::GameOptions InterstitialEveryRun(const TempDir& dir) {
  // The options keep just the path, so the caller's TempDir has to outlive the GameWorld that
  // reads it.
  const std::string file = dir.File("remote.json");
  std::ofstream(file) << R"({"interstitial_span_sec": 0, "interstitial_start_level": 0})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  return options;
}

// Press and release go into separate frames, so the game sees a key go down in one frame and up in
// the next.
void PressBack(GameWorld& game) {
  game.Step([](mb::Input& in) { in.KeyPress(mb::Key::Escape); });
  game.Step([](mb::Input& in) { in.KeyRelease(mb::Key::Escape); });
}

// Judges by the canvas being enabled, not by the object existing. The path is looked up on every
// call, so no pointer is kept across a level reload.
bool HomeShown(GameWorld& game) { return game.World().FindByPath("HomeScreen")->GetComponent<mb::Canvas>()->Enabled(); }

TEST(DebugPopup, TheBackKeyGoesHomeAndReloadsTheLevelFromAnyStateWithoutAnInterstitial) {
  struct Case {
    const char* name;
    std::function<void(GameWorld&)> reach;
  };
  // Each `reach` brings a freshly booted game from the menu to the state the back key is pressed
  // in; the last one does nothing, as boot already ends there.
  const Case cases[] = {
      {"a run", [](GameWorld& game) { game.Tap(kOutside); }},
      {"a failed run's popup",
       [](GameWorld& game) {
         game.Tap(kOutside);
         PlayManager::Instance()->EndGame();
         game.StepSeconds(0.5f);
       }},
      {"the home screen", [](GameWorld&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    GameWorld game(dir.Str(), InterstitialEveryRun(dir));
    ASSERT_TRUE(game.BootToMenu());
    c.reach(game);
    game.World().GetTime().timeScale = 0.4f;  // as a tutorial's slow motion leaves it
    // Keeps the id and not the pointer: the reload replaces the StageManager, and a new object
    // could sit at the old address.
    const mb::ObjectId stage = mallowby::StageManager::Instance()->Id();
    auto* ads = mallowby::AdManager::Instance();
    // Baselines taken just before the key press, so that requests and log lines from booting or
    // from reaching the state are not counted.
    const int interstitials = ads->RequestCount(mallowby::AdName::Interstitial);
    const size_t logFrom = game.Log().Entries().size();

    PressBack(game);
    EXPECT_EQ(game.State(), GameState::Menu);
    ASSERT_TRUE(game.StepUntil([&] {
      // There may be no stage while the scene is being replaced, hence the null check before the
      // id is compared.
      auto* now = mallowby::StageManager::Instance();
      return now && now->Id() != stage;
    })) << "the level scene is loaded again";
    EXPECT_TRUE(game.StepUntil([&] { return HomeShown(game); })) << "after the home screen's short delay";
    EXPECT_EQ(game.State(), GameState::Menu);
    EXPECT_EQ(ads->RequestCount(mallowby::AdName::Interstitial), interstitials);
    // The slowed time scale is left as it was; going home this way does not reset it.
    EXPECT_FLOAT_EQ(game.World().GetTime().timeScale, 0.4f);
    size_t loads = 0;
    const auto entries = game.Log().Entries();
    // Adds 1 for each line that is exactly "Load Complete". A total of 1 shows that a single key
    // press reloads the level once, not twice.
    for (size_t i = logFrom; i < entries.size(); ++i) loads += entries[i].line == "Load Complete";
    EXPECT_EQ(loads, 1u);
  }
}

TEST(DebugPopup, ClearDataErasesTheStoredDataAndStartsAgainAtTheFirstLevel) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* levels = LevelManager::Instance();
  // Moves everything the button must undo away from its fresh state: cleared levels, a current
  // level other than 0, sound off, and some coins.
  levels->CompleteAll();
  levels->LoadLevel(1);
  SaveData::SetInt("SoundOn", 0);
  mallowby::CoinManager::Instance()->AddCoin(500);
  // LoadLevel takes frames to finish, so the popup is opened once the menu and a stage are there
  // again.
  ASSERT_TRUE(game.StepUntil([&] { return game.State() == GameState::Menu && mallowby::StageManager::Instance(); }));

  OpenDebug(game);
  ASSERT_TRUE(ClickObject(game, kPanel + "ClearDataButton"));
  EXPECT_EQ(levels->CurrentLevel(), 0);
  for (const mallowby::LevelData& record : levels->DataList()) EXPECT_FALSE(record.isCleared);
  // Asks whether the keys exist, because reading them with a default could not tell an erased
  // value from a stored one that equals it.
  for (const char* key : {"SoundOn", "OwnedCoin"}) EXPECT_FALSE(SaveData::ContainsKey(key)) << key;
  EXPECT_TRUE(game.StepUntil([&] { return HomeShown(game); }));
}

TEST(DebugPopup, TenThousandCoinsAreAddedAndWrittenToTheSaveFileAtOnce) {
  TempDir dir;
  {
    GameWorld game(dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    mallowby::CoinManager::Instance()->AddCoin(25);
    OpenDebug(game);
    ASSERT_TRUE(ClickObject(game, kPanel + "CoinsButton"));
    // 25 + 10,000 = 10,025: the button adds to the balance and does not replace it.
    EXPECT_EQ(mallowby::CoinManager::Instance()->OwnedCoin.Value(), 10025);
    // Done before the world ends, so its closing save has nothing left to write. The 10,025 read
    // by the next launch must have been written by the click itself.
    game.Session().Stores().DiscardUnsavedChanges();  // the process is killed here
  }
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_EQ(mallowby::StoredOwnedCoin(), 10025);
}

TEST(DebugPopup, CompleteAllClearsEveryLevelWithThreeStarsAndUnlocksEveryCharacter) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  OpenDebug(game);
  ASSERT_TRUE(ClickObject(game, kPanel + "CompleteAllButton"));
  const auto& records = LevelManager::Instance()->DataList();
  ASSERT_FALSE(records.empty());
  for (const mallowby::LevelData& record : records) {
    EXPECT_TRUE(record.isCleared);
    EXPECT_EQ(record.star, 3);
  }
  const std::vector<std::string>& ids = mallowby::ResourceManager::Instance()->ids;
  // With a single character, unlocking all would look the same as unlocking one.
  ASSERT_GE(ids.size(), 2u);
  // Compares whole lists, so the stored ids must also be in the ResourceManager's order.
  EXPECT_EQ(SaveData::Savedatabase().GetStringList("ActivatedCharacters", {}), ids);
  EXPECT_TRUE(game.StepUntil([&] { return HomeShown(game); }));
}

TEST(DebugPopup, TheFrameRateIsOneOverTheScaledFrameTimeRoundedHalfToEven) {
  struct Case {
    float scaledDelta;
    // Zero marks a row without an exact half, for which the check in the loop is skipped.
    float exactRate;  // 1 / scaledDelta in floats, for the halves
    int rate;
  };
  // Ties go to the even neighbour: 2.5 gives 2 and 1.5 gives 2, 4.5 gives 4 and 5.5 gives 6. A
  // frame time of zero or less gives 0 instead of a division result.
  const Case cases[] = {{0.4f, 2.5f, 2},    {1 / 1.5f, 1.5f, 2},   {1 / 4.5f, 4.5f, 4}, {1 / 5.5f, 5.5f, 6},
                        {1.0f / 60, 0, 60}, {1.0f / 59.4f, 0, 59}, {0, 0, 0},           {-0.1f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scaledDelta);
    if (c.exactRate > 0) {
      // Makes sure the float division really lands on the half; a value slightly off it would
      // round normally and prove nothing about ties.
      ASSERT_EQ(1.0f / c.scaledDelta, c.exactRate);
    }
    EXPECT_EQ(UIDebugController::FrameRate(c.scaledDelta), c.rate);
  }

  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  const auto& readout = *game.World().FindByPath(kPanel + "FrameRate")->GetComponent<mb::Label>();
  game.Step();
  EXPECT_EQ(readout.text, "60");
  // Half speed turns a 1/60 second frame into 1/120 of scaled time, and 1 / (1/120) = 120.
  game.World().GetTime().timeScale = 0.5f;
  game.Step();
  EXPECT_EQ(readout.text, "120") << "the readout rises while game time is slowed";
}

}  // namespace
