// The play rules that are plain arithmetic: interstitial pacing, the fog colour step, the merge of
// a run into a level's record and the stored form of the level list.
#include <gtest/gtest.h>

#include "game/base/LevelData.h"
#include "game/core/PlayManager.h"

namespace {

using mallowby::LevelData;
using mallowby::PlayManager;

// A request is due when the time since the last one is strictly greater than the span, the level
// index has reached the start level, and the run either succeeded or the fail switch is on. Each
// refused row breaks just one of these conditions.
TEST(InterstitialPacing, FollowsTheSpanTheStartLevelAndTheFailSwitch) {
  struct Case {
    const char* name;
    double since;
    int span, level, startLevel;
    bool isGoal, whenFail, due;
  };
  const Case cases[] = {
      {"defaults, a minute not yet over", 59.9, 60, 3, 1, true, true, false},
      {"exactly the span is not later than it", 60.0, 60, 3, 1, true, true, false},
      {"past the span", 60.5, 60, 3, 1, true, true, true},
      {"level index 0 never, by default", 500, 60, 0, 1, true, true, false},
      {"start level 0 lets the first level request", 500, 60, 0, 0, true, true, true},
      {"a failed run with the fail switch off", 500, 60, 3, 1, false, false, false},
      {"a successful run with the fail switch off", 500, 60, 3, 1, true, false, true},
      {"a failed run with the fail switch on", 500, 60, 3, 1, false, true, true},
      {"a span of 0 after any time at all", 0.01, 0, 1, 1, false, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayManager::IsInterstitialDue(c.since, c.span, c.level, c.startLevel, c.isGoal, c.whenFail), c.due)
        << c.name;
}

// The expected index is the level divided by the count, whole part only, and then taken modulo the
// count. With five colours level 12 gives 12 / 5 = 2, level 24 gives 4, and level 25 gives 5,
// which wraps to 0. A count of 0 must be caught before the division and yields -1.
TEST(FogColor, ChangesEveryCountLevelsAndRepeatsAfterCountSquared) {
  const std::pair<int, int> fiveColours[] = {{0, 0}, {4, 0}, {5, 1}, {9, 1}, {12, 2}, {24, 4}, {25, 0}, {31, 1}};
  for (auto [level, index] : fiveColours) EXPECT_EQ(PlayManager::FogColorIndex(level, 5), index) << level;
  EXPECT_EQ(PlayManager::FogColorIndex(7, 1), 0);
  EXPECT_EQ(PlayManager::FogColorIndex(3, 0), -1) << "no colours: nothing to pick";
}

TEST(LevelRecord, MergesARunByMaximaAndNeverUnclears) {
  LevelData record;
  record.index = 0;
  LevelData won;
  won.isCleared = true;
  won.star = 3;
  won.mileage = 12.5f;
  won.coin = 80;
  // Differs from the record's 0, so a merge that copied the index would show.
  won.index = 7;
  record.Merge(won);
  EXPECT_TRUE(record.isCleared);
  EXPECT_EQ(record.star, 3);
  EXPECT_FLOAT_EQ(record.mileage, 12.5f);
  EXPECT_EQ(record.coin, 80);
  EXPECT_EQ(record.index, 0) << "the index is not merged";

  // Not cleared, and lower than the record in stars and coins but higher in mileage. A merge that
  // picked the better run as a whole would fail on one field or another.
  LevelData weakerFail;
  weakerFail.star = 1;
  weakerFail.mileage = 20;
  weakerFail.coin = 5;
  record.Merge(weakerFail);
  EXPECT_TRUE(record.isCleared);
  EXPECT_EQ(record.star, 3);
  EXPECT_FLOAT_EQ(record.mileage, 20) << "each field takes its own maximum";
  EXPECT_EQ(record.coin, 80);
}

// Compares the whole text, so renaming or reordering a field, or adding white space, fails here.
TEST(LevelRecord, TheListIsStoredAsTargetRecordsInFieldOrderAndReadBack) {
  LevelData a;
  a.isCleared = true;
  a.star = 2;
  a.mileage = 48.5f;
  a.coin = 30;
  LevelData b;
  // 0.1 has no exact float form. The text must still read 0.1, not the longer digits that widening
  // the value to double would print.
  b.mileage = 0.1f;
  const std::string json = LevelData::ListToJson({a, b});
  EXPECT_EQ(json,
            R"({"target":[{"index":0,"isCleared":true,"star":2,"mileage":48.5,"coin":30},)"
            R"({"index":0,"isCleared":false,"star":0,"mileage":0.1,"coin":0}]})");
  std::vector<LevelData> back;
  std::string error;
  ASSERT_TRUE(LevelData::ListFromJson(json, back, error));
  // Asserted, since both elements are indexed below.
  ASSERT_EQ(back.size(), 2u);
  EXPECT_TRUE(back[0].isCleared);
  EXPECT_EQ(back[0].coin, 30);
  EXPECT_FLOAT_EQ(back[1].mileage, 0.1f);
}

// A text without a target array is refused as a whole. Inside the array damage costs only what it
// touches: a field of the wrong type keeps its default, so the text in star reads 0 and the number
// in isCleared reads false while coin still reads 9. An entry that is no object, the 7, becomes a
// default record, so later entries keep their positions in the list.
TEST(LevelRecord, DamagedStoredListsAreRefusedOrReadFieldByField) {
  std::vector<LevelData> out;
  std::string error;
  for (const char* bad : {"", "[1,2]", "{\"target\":5}", "not json"}) EXPECT_FALSE(LevelData::ListFromJson(bad, out, error)) << bad;
  ASSERT_TRUE(LevelData::ListFromJson(R"({"target":[{"star":"three","coin":9,"isCleared":1},7]})", out, error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].star, 0);
  EXPECT_EQ(out[0].coin, 9);
  EXPECT_FALSE(out[0].isCleared);
  EXPECT_EQ(out[1].coin, 0);
}

}  // namespace
