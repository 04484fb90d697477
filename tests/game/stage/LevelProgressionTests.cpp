// Level progression on the booted game: next level and its wrap, runs merged into the level's
// record, stored levels outside the list, and a level scene already open at start.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "tests/game/stage/StageSession.h"

namespace {

using mallowby::AdName;
using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::PlayManager;
using mallowby::SaveData;
using mbtest::LevelScene;
using mbtest::StageSession;
using mbtest::TempDir;

// Position in `names` is the level index the tests use. Each scene gets the same course and no
// blobs, so levels differ only by name.
std::vector<std::pair<std::string, std::string>> Levels(std::initializer_list<const char*> names) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* n : names) out.emplace_back(n, LevelScene(n, 0, 30, {}));
  return out;
}

// A run as PlayManager ends it: started from Menu, optionally through the goal.
void PlayRun(int stars, float distance, int coins, int rate, bool goal) {
  auto* pm = PlayManager::Instance();
  auto* ledger = mallowby::CoinManager::Instance();
  pm->UpdateState(GameState::Playing);
  // StartGame resets the run's coins and rate, so it has to come before the values below are set.
  ledger->StartGame();
  pm->CurrentStar = stars;
  pm->CurrentDistance = distance;
  ledger->earnedCoin = coins;
  // Assigning `earnedCoin` does not touch the balance, so the same coins are credited separately,
  // as pickups would do.
  ledger->AddCoin(coins);
  if (goal) {
    pm->Goal();
    // Set after Goal but before EndGame, so the rate is in place when the run is closed. Without
    // the goal `rate` is ignored and the run keeps the rate that StartGame set.
    ledger->bonusRate = rate;
  }
  pm->EndGame();
  pm->Home();
}

TEST(LevelProgression, ARunIsMergedIntoItsLevelByMaximaAndStoredWithTheBalance) {
  StageSession s(Levels({"LvA", "LvB"}));
  ASSERT_TRUE(s.Game().BootToMenu());
  auto* lm = LevelManager::Instance();
  PlayRun(3, 12.5f, 40, 2, true);
  // The second run is lower in every value and misses the goal, so the record below must still be
  // that of the first: 3 stars, 12.5 and 40 * 2 = 80 coins, and still cleared.
  PlayRun(1, 5, 10, 1, false);
  const mallowby::LevelData& r = lm->DataList()[0];
  EXPECT_TRUE(r.isCleared);
  EXPECT_EQ(r.star, 3);
  EXPECT_FLOAT_EQ(r.mileage, 12.5f);
  EXPECT_EQ(r.coin, 80);
  EXPECT_EQ(r.index, 0);
  EXPECT_FALSE(lm->DataList()[1].isCleared) << "only the current level's record changes";
  EXPECT_EQ(SaveData::GetInt("OwnedCoin", 0), 90) << "40 + the surplus 40 + 10";
  std::vector<mallowby::LevelData> stored;
  std::string error;
  // Parses the list back out of the save store, which shows that the merged record was written and
  // not just held in memory.
  ASSERT_TRUE(mallowby::LevelData::ListFromJson(*SaveData::Savedatabase().GetJsonString("LevelDataList"), stored, error));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].coin, 80);
}

TEST(LevelProgression, NextLevelWrapsToTheFirstAfterTheLastKeepingEveryRecord) {
  StageSession s(Levels({"LvA", "LvB", "LvC"}));
  ASSERT_TRUE(s.Game().BootToMenu());
  auto* lm = LevelManager::Instance();
  auto* ads = mallowby::AdManager::Instance();
  // Gives level 0 a record with 2 stars, so the checks after the loop can tell whether going round
  // the list kept it.
  PlayRun(2, 20, 0, 1, true);
  const char* scenes[] = {"LvA", "LvB", "LvC"};
  // Starting from level 0, three moves visit 1 and 2 and then wrap to 0.
  for (int expected : {1, 2, 0}) {
    SCOPED_TRACE(expected);
    // Counted before the load, so requests made at boot or by earlier stages do not enter the
    // difference.
    const int banners = ads->RequestCount(AdName::Banner);
    PlayManager::Instance()->Loading();
    lm->LoadNextLevel();
    ASSERT_TRUE(s.WaitForMenu());
    EXPECT_EQ(lm->CurrentLevel(), expected);
    EXPECT_EQ(SaveData::GetInt("CurrentLevel", -1), expected);
    // Exactly one level scene may be open after a switch; a level left loaded beside the new one
    // fails here.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.World().FindScene(scenes[i]) != nullptr, i == expected) << scenes[i];
    EXPECT_EQ(ads->RequestCount(AdName::Banner) - banners, expected == 1 ? 1 : 0)
        << "only the stage of level index 1 asks for the banner";
  }
  EXPECT_EQ(lm->DataList()[0].star, 2);
  EXPECT_TRUE(lm->DataList()[0].isCleared);
}

TEST(LevelProgression, AStoredLevelOutsideTheListStartsAtLevelZeroWithALogLine) {
  // Well past the end, the first index past a list of two, and below zero.
  for (int stored : {7, 2, -1}) {
    SCOPED_TRACE(stored);
    TempDir dir;
    {
      // The block ends this session before the next one opens on the same directory, so the stored
      // level reaches the second session only through the saved data.
      StageSession first(Levels({"LvA", "LvB"}), &dir);
      ASSERT_TRUE(first.Game().BootToMenu());
      // Written straight to the store, since playing through the list could not produce such an
      // index.
      SaveData::SetInt("CurrentLevel", stored);
      SaveData::Save();
    }
    StageSession again(Levels({"LvA", "LvB"}), &dir);
    ASSERT_TRUE(again.Game().BootToMenu());
    EXPECT_EQ(LevelManager::Instance()->CurrentLevel(), 0);
    EXPECT_NE(again.World().FindScene("LvA"), nullptr);
    EXPECT_EQ(again.Game().Log().CountContaining("[LevelManager] Stored level " + std::to_string(stored)), 1u);
  }
}

TEST(LevelProgression, AListShorterThanTheRecordsKeepsThemAndGoesOnWithLevelZero) {
  TempDir dir;
  {
    StageSession first(Levels({"LvA", "LvB", "LvC"}), &dir);
    ASSERT_TRUE(first.Game().BootToMenu());
    // Makes level 2 current before the run, so both the stored level and the record with 1 star
    // belong to an index that the shorter list lacks.
    LevelManager::Instance()->LoadLevel(2);
    first.Game().StepFrames(3);
    PlayRun(1, 3, 0, 1, false);  // stores the records and the level
  }
  StageSession again(Levels({"LvA", "LvB"}), &dir);
  ASSERT_TRUE(again.Game().BootToMenu());
  auto* lm = LevelManager::Instance();
  EXPECT_EQ(lm->CurrentLevel(), 0) << "level 2 is past the shorter list";
  ASSERT_EQ(lm->DataList().size(), 3u) << "records are never dropped";
  EXPECT_EQ(lm->DataList()[2].star, 1);

  // Level 1 is the last scene of the shorter list, so the next index is 2. Wrapping by the number
  // of records, 3, would try to open a scene that is not there; the expected result is level 0.
  lm->LoadLevel(1);
  again.Game().StepFrames(3);
  PlayManager::Instance()->Loading();
  lm->LoadNextLevel();  // record 2 exists, its scene does not
  ASSERT_TRUE(again.WaitForMenu());
  EXPECT_EQ(lm->CurrentLevel(), 0);
  EXPECT_EQ(SaveData::GetInt("CurrentLevel", -1), 0);
  EXPECT_NE(again.World().FindScene("LvA"), nullptr);
  EXPECT_EQ(again.World().FindScene("LvB"), nullptr);
}

TEST(LevelProgression, ALevelOpenBesideManagerAtStartBecomesCurrentWithoutBeingStored) {
  StageSession s(Levels({"LvA", "LvB"}));
  ASSERT_TRUE(s.Game().StepUntil([&] { return s.World().FindScene("Manager") != nullptr; }, 600, 1));
  // Opened before the managers start, as a development start with both scenes open would be.
  s.World().CreateScene("LvB");
  ASSERT_TRUE(s.Game().BootToMenu());
  // Nothing is stored, so index 1 can only come from the open scene LvB.
  EXPECT_EQ(LevelManager::Instance()->CurrentLevel(), 1);
  EXPECT_FALSE(SaveData::ContainsKey("CurrentLevel"));
  // The scene that was already open is unloaded once; finding LvB afterwards means it was loaded
  // anew.
  EXPECT_EQ(s.Game().Log().CountContaining("Unload Complete"), 1u);
  EXPECT_NE(s.World().FindScene("LvB"), nullptr) << "unloaded and loaded again";
  EXPECT_EQ(s.World().FindScene("LvA"), nullptr);
}

}  // namespace
