// The save's text built in buffers kept from save to save: the same bytes as the JSON library
// writes, and a warm save allocates nothing beyond what the cipher itself allocates.
#include <gtest/gtest.h>

#include <string>

#include "bench/AllocCounter.h"
#include "game/persistence/SaveData.h"
#include "tests/game/persistence/SaveDataTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using mallowby::SaveEntries;

TEST(SaveBuffers, TheDictionaryTextIsTheJsonLibrarysForEveryKindOfByte) {
  const std::string cases[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      std::string("controls \b\f\n\r\t \x01\x1f \x7f", 20),
      std::string("zero \0 inside", 13),
      "two-byte \xC3\xA9, three-byte \xE2\x82\xAC, four-byte \xF0\x9F\x8D\xAC",
      "lone continuation \x80",
      "overlong \xC0\x80",
      "surrogate \xED\xA0\x80",
      "past the last code point \xF4\x90\x80\x80 and \xF5\x80\x80\x80",
      "cut short \xE2\x82",
      "{\"target\":[\"Berry\",\"Mint\"]}",
  };
  std::string buffer = "left over from before";
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    const SaveEntries entries = {{"key " + c, c}, {"Second", "2"}};
    mallowby::AppendSaveDictionaryJson(entries, buffer);
    EXPECT_EQ(buffer, mallowby::SaveDictionaryJson(entries));
  }
  mallowby::AppendSaveDictionaryJson({}, buffer);
  EXPECT_EQ(buffer, mallowby::SaveDictionaryJson({}));
}

// Everything a Save does besides the cipher (the dictionary's text, the file's text, the names of
// the temporary file, the backup and the directory, the writes, syncs and renames) allocates nothing
// once the store has saved once: the save allocates exactly what enciphering its text allocates.
TEST(SaveBuffers, AWarmSaveAllocatesOnlyWhatTheCipherAllocates) {
  mbtest::TempDir dir;
  mallowby::SaveDataBase store(dir.Str() + "/", "Alloc.savedata.json", savetest::BuildCrypt());
  for (int i = 0; i < 40; ++i) store.SetString("Key" + std::to_string(i), std::string(30, static_cast<char>('a' + i % 26)));
  ASSERT_TRUE(store.Save());
  ASSERT_TRUE(store.Save());  // the backup exists from now on: every later save rotates it
  mallowby::Crypt crypt = savetest::BuildCrypt();
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    store.SetInt("Key3", 100 + round);  // same length each round
    const std::string json = store.GetDictionaryJsonString();
    std::string error;
    uint64_t cipherAllocations = 0;
    {
      mb::bench::AllocationScope scope;
      auto cipher = crypt.Encrypt(json, error);
      cipherAllocations = scope.Count();
      ASSERT_TRUE(cipher);
    }
    mb::bench::AllocationScope scope;
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(scope.Count(), cipherAllocations);
    EXPECT_EQ(savetest::StoredValue(store.FullPath(), "Key3"), std::to_string(100 + round));
    EXPECT_EQ(savetest::StoredValue(store.FullPath() + ".bak", "Key3"), round == 0 ? std::string(30, 'd') : std::to_string(99 + round))
        << "the previous save is the backup";
  }
}

}  // namespace
