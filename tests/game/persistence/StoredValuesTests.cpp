// Bounded reads of stored numbers: what a stored text reads as, and when it is reported.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/StoredValues.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::SaveData;

// Puts raw text into the save store, reads it back through the typed reader functions, and checks
// both the value returned and the log lines that report a correction. Two table-driven tests do
// this for numbers and for flags, and a third follows one key through several changes. The store
// and the log are shared state reached through `game`, which is new for each test. Within a table
// the rows share it, so each row replaces the stored text and clears the log before it reads.
class StoredValues : public ::testing::Test {
 protected:
  // Stores `text` under `key` as a player's editor would (nothing: the key is absent).
  void Store(const char* key, const std::optional<std::string>& text) {
    // Removing first matters for the absent rows, which would otherwise read the text left by the
    // row before. An empty string is still stored, and it differs from an absent key: for
    // PlayerScale both read 1, but just the empty one is reported.
    SaveData::Remove(key);
    if (text) SaveData::SetString(key, *text);
  }
  // The closing quote is part of the search, so a key that merely begins with this one is not
  // counted.
  size_t Reports(const char* key) const { return log.CountContaining(std::string("Stored \"") + key + "\""); }

  mbtest::GameWorld game;  // a fresh session: a fresh store, and no bad value reported yet
  // Members are initialised in the order they are declared, so `game` has to stay above this
  // reference into it.
  mb::MemorySink& log = game.Log();
};

// An absent key gives the default silently. An integer out of range is moved to the nearer bound,
// so PlayerScale "11" reads 10 and "-3" reads 1. Text that is not an int gives the default
// instead, so OwnedCoin "99999999999" reads 0 and not INT_MAX.
TEST_F(StoredValues, NumbersReadWithinTheirBoundsAndEveryCorrectionIsReported) {
  struct Case {
    const char* key;
    std::optional<std::string> stored;
    int read;
    bool reported;
  };
  const Case cases[] = {
      {"PlayerScale", std::nullopt, 1, false},
      {"PlayerScale", "5", 5, false},
      {"PlayerScale", "10", 10, false},
      {"PlayerScale", "0", 1, true},
      {"PlayerScale", "-3", 1, true},
      {"PlayerScale", "11", 10, true},
      {"PlayerScale", "1000", 10, true},
      {"PlayerScale", "abc", 1, true},
      {"PlayerScale", "", 1, true},
      {"PlayerScale", "2.5", 1, true},
      {"OwnedCoin", std::nullopt, 0, false},
      {"OwnedCoin", "0", 0, false},
      {"OwnedCoin", "2147483647", INT_MAX, false},
      {"OwnedCoin", "-1", 0, true},
      {"OwnedCoin", "99999999999", 0, true},  // past an int: not a number the game wrote
      {"CostRadomOpen", std::nullopt, 500, false},
      {"CostRadomOpen", "4000", 4000, false},
      {"CostRadomOpen", "499", 500, true},
      {"CostRadomOpen", "2147483647", mallowby::kMaxRandomOpenCost, true},
      {"RouletteCounter", "7", 7, false},
      {"RouletteCounter", "-5", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.value_or("(absent)"));
    Store(c.key, c.stored);
    // Cleared after the store and before the read, so the count below belongs to this read alone.
    log.Clear();
    // A key added to the table needs its own branch below; without one no reader is called and
    // this stays 0.
    int read = 0;
    const std::string key = c.key;
    if (key == "PlayerScale") read = mallowby::StoredPlayerScale();
    if (key == "OwnedCoin") read = mallowby::StoredOwnedCoin();
    if (key == "CostRadomOpen") read = mallowby::StoredCostRandomOpen();
    if (key == "RouletteCounter") read = mallowby::StoredRouletteCounter();
    EXPECT_EQ(read, c.read);
    ASSERT_EQ(Reports(c.key), c.reported ? 1u : 0u);
    if (c.reported) {
      // The key, the stored text (quoted when it is not an integer) and the value used.
      const std::string head = "[SaveData] Stored \"" + key + "\" ";
      // Rows marked as reported must carry a stored text, because it is dereferenced here. "-3"
      // matches the first form and "abc" the second.
      EXPECT_TRUE(log.Contains(head + *c.stored + " ") || log.Contains(head + "\"" + *c.stored + "\" "));
      EXPECT_TRUE(log.Contains("; using " + std::to_string(c.read)));
    }
  }
}

// A bad flag is not clamped or treated as true: it falls back to that flag's own default. The same
// stored "2" therefore reads false for controllable_jumping and true for SoundOn.
TEST_F(StoredValues, AFlagOtherThanZeroOrOneReadsAsItsDefault) {
  struct Case {
    const char* key;
    std::optional<std::string> stored;
    // Each row names its reader directly, so nothing checks that it belongs to the key beside it;
    // keep the two in step when adding rows.
    bool (*reader)();
    bool read, reported;
  };
  const Case cases[] = {
      {"controllable_jumping", "0", mallowby::StoredControllableJumping, false, false},
      {"controllable_jumping", "1", mallowby::StoredControllableJumping, true, false},
      {"controllable_jumping", "2", mallowby::StoredControllableJumping, false, true},
      {"controllable_jumping", "-1", mallowby::StoredControllableJumping, false, true},
      {"QuarterOn", std::nullopt, mallowby::StoredQuarterView, false, false},
      {"QuarterOn", "1", mallowby::StoredQuarterView, true, false},
      {"QuarterOn", "yes", mallowby::StoredQuarterView, false, true},
      {"SoundOn", std::nullopt, mallowby::StoredSoundOn, true, false},
      {"SoundOn", "0", mallowby::StoredSoundOn, false, false},
      {"SoundOn", "2", mallowby::StoredSoundOn, true, true},
      {"VibrateOn", "-1", mallowby::StoredVibrateOn, true, true},
      {"RequestedATE", "1", mallowby::StoredRequestedAte, true, false},
      {"RequestedATE", "2", mallowby::StoredRequestedAte, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.stored.value_or("(absent)"));
    Store(c.key, c.stored);
    log.Clear();
    EXPECT_EQ(c.reader(), c.read);
    ASSERT_EQ(Reports(c.key), c.reported ? 1u : 0u);
    if (c.reported) {
      EXPECT_TRUE(log.Contains("is not 0 or 1; using " + std::to_string(c.read ? 1 : 0)));
    }
  }
}

// The log is not cleared here, so the counts run on: 5 is read a hundred times and gives one
// report, 1 is valid and adds none, and 7 brings the total to two.
TEST_F(StoredValues, ABadValueReadAgainAndAgainIsReportedOnceUntilItChanges) {
  SaveData::SetInt("controllable_jumping", 5);
  for (int i = 0; i < 100; ++i) mallowby::StoredControllableJumping();  // every landing reads it
  EXPECT_EQ(Reports("controllable_jumping"), 1u);
  SaveData::SetInt("controllable_jumping", 1);
  mallowby::StoredControllableJumping();
  SaveData::SetInt("controllable_jumping", 7);
  mallowby::StoredControllableJumping();
  EXPECT_EQ(Reports("controllable_jumping"), 2u) << "a new bad value is reported again";
}

}  // namespace
