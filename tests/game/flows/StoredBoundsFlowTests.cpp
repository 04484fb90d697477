// Edited save files: stored numbers past what the game can reach must not play the game by itself.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::SaveData;
using mbtest::GameWorld;
using mbtest::TempDir;

// Puts out-of-range values into the save store between building a session and its first frame,
// then boots and compares what the game uses with what the store holds. Values are brought within
// bounds as they are read, with a log line for each correction, while the stored level text stays
// as it was. Editing the store after the boot would come too late, as the managers have read it by
// then.
TEST(StoredBounds, AHugeStoredSizeLeavesTheHomeScreenIdleAtTheLargestSize) {
  const std::string records = R"({"target":[{"index":0,"isCleared":false,"star":1,"mileage":5.5,"coin":7}]})";
  for (int stored : {1000, 300}) {
    SCOPED_TRACE(stored);
    TempDir dir;
    GameWorld game(dir.Str());
    // Before the first frame: the game reads the store as if the file held these values.
    SaveData::SetInt("PlayerScale", stored);
    SaveData::SetInt("OwnedCoin", 25);
    SaveData::Savedatabase().SetJsonString("LevelDataList", records);
    ASSERT_TRUE(game.BootToMenu());

    // 300 idle frames give a run that starts or finishes by itself time to show.
    game.StepSeconds(5);
    EXPECT_EQ(game.State(), GameState::Menu);
    EXPECT_FALSE(game.Log().Contains("State: Goal"));
    EXPECT_EQ(mallowby::PlayManager::Instance()->CurrentSize.Value(), float(mallowby::kMaxPlayerSizeLevel));
    EXPECT_EQ(mallowby::CoinManager::Instance()->OwnedCoin.Value(), 25);
    EXPECT_EQ(SaveData::Savedatabase().GetJsonString("LevelDataList").value_or(""), records);
    // One line for the whole session shows that the correction is not reported again in each
    // frame.
    EXPECT_EQ(game.Log().CountContaining("[SaveData] Stored \"PlayerScale\" " + std::to_string(stored) +
                                         " is outside 1..10; using 10"),
              1u);
  }
}

// The records are matched by their place in the list: all three carry index 0 and still come back
// as separate entries.
TEST(StoredBounds, ImpossibleLevelRecordsReadWithinBoundsWithOneLineEach) {
  // A good record, then one impossible field per kind (1e39 overflows a float), then all at once.
  const std::string records = R"({"target":[{"index":0,"isCleared":true,"star":2,"mileage":48.5,"coin":30},)"
                              R"({"index":0,"isCleared":false,"star":7,"mileage":1e39,"coin":4},)"
                              R"({"index":0,"isCleared":true,"star":-1,"mileage":-3,"coin":-5}]})";
  TempDir dir;
  GameWorld game(dir.Str());
  SaveData::Savedatabase().SetJsonString("LevelDataList", records);
  ASSERT_TRUE(game.BootToMenu());

  const auto& list = mallowby::LevelManager::Instance()->DataList();
  // Stops the test before the loop below could index past the end of a shorter list.
  ASSERT_GE(list.size(), 3u);
  struct Expected {
    bool isCleared;
    int star;
    float mileage;
    int coin;
  };
  // Only the bad fields change. Star 7 becomes 3 and the overflowing mileage becomes 0 while coin
  // 4 stays; in the last record three negatives become 0 but the cleared flag stays true.
  const Expected expected[] = {{true, 2, 48.5f, 30}, {false, 3, 0, 4}, {true, 0, 0, 0}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].isCleared, expected[i].isCleared);
    EXPECT_EQ(list[i].star, expected[i].star);
    EXPECT_EQ(list[i].mileage, expected[i].mileage);
    EXPECT_EQ(list[i].coin, expected[i].coin);
  }
  // Two lines for three records, since the good one is read without a word.
  EXPECT_EQ(game.Log().CountContaining("[LevelManager] Stored \"LevelDataList\" record"), 2u);
  EXPECT_TRUE(game.Log().Contains("record 1 is out of bounds; read star 7 -> 3, mileage not finite -> 0"));
  EXPECT_TRUE(game.Log().Contains("record 2 is out of bounds; read star -1 -> 0, mileage -3 -> 0, coin -5 -> 0"));
  EXPECT_EQ(SaveData::Savedatabase().GetJsonString("LevelDataList").value_or(""), records)
      << "the store keeps its text until a run writes the records";
}

}  // namespace
