// The save's text built in buffers kept from save to save: the same bytes as the JSON library
// writes, and a warm save allocates nothing, the cipher included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/AllocCounter.h"
#include "game/base/FloatText.h"
#include "game/base/LevelData.h"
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

// Everything a Save does (the dictionary's text, enciphering it into the file's text through the
// cipher's kept buffers and context, the names of the temporary file, the backup and the directory,
// the writes, syncs and renames) allocates nothing once the store has saved once.
TEST(SaveBuffers, AWarmSaveAllocatesNothing) {
  mbtest::TempDir dir;
  mallowby::SaveDataBase store(dir.Str() + "/", "Alloc.savedata.json", savetest::BuildCrypt());
  for (int i = 0; i < 40; ++i) store.SetString("Key" + std::to_string(i), std::string(30, static_cast<char>('a' + i % 26)));
  ASSERT_TRUE(store.Save());
  ASSERT_TRUE(store.Save());  // the backup exists from now on: every later save rotates it
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    store.SetInt("Key3", 100 + round);  // same length each round
    mb::bench::AllocationScope scope;
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_EQ(savetest::StoredValue(store.FullPath(), "Key3"), std::to_string(100 + round));
    EXPECT_EQ(savetest::StoredValue(store.FullPath() + ".bak", "Key3"), round == 0 ? std::string(30, 'd') : std::to_string(99 + round))
        << "the previous save is the backup";
  }
}

// The file's text through the kept buffers is the one-shot cipher's, for texts of every padding.
TEST(SaveBuffers, EncipheringIntoABufferWritesWhatEncryptReturns) {
  mallowby::Crypt crypt = savetest::BuildCrypt();
  const mallowby::Crypt fresh = savetest::BuildCrypt();
  std::string out = "prefix:";
  for (size_t n : {0u, 1u, 15u, 16u, 17u, 100u, 4000u, 3u}) {
    SCOPED_TRACE(n);
    const std::string text(n, static_cast<char>('A' + n % 26));
    std::string error;
    const auto expected = fresh.Encrypt(text, error);
    ASSERT_TRUE(expected) << error;
    out.resize(7);
    ASSERT_TRUE(crypt.EncryptAppend(text, out, error)) << error;
    EXPECT_EQ(out, "prefix:" + *expected);
    std::string error2;
    const auto back = fresh.Decrypt(out.substr(7), error2);
    ASSERT_TRUE(back) << error2;
    EXPECT_EQ(back->substr(0, n), text);
  }
}

// The level list written in place is the text the JSON library writes for it, numbers of every
// shape included (an integral mileage as "100.0", exponents, the largest and smallest floats).
TEST(SaveBuffers, TheLevelListTextIsTheJsonLibrarys) {
  std::vector<mallowby::LevelData> list;
  const float mileages[] = {0.0f, 12.5f, 0.1f, 100.0f, 48.52341f, 1e-5f, 1e20f, 3.4028235e38f, 1.1754944e-38f, -0.0f, 7e15f};
  for (size_t i = 0; i < std::size(mileages); ++i) {
    mallowby::LevelData d;
    d.index = static_cast<int>(i) - 2;
    d.isCleared = i % 2 == 0;
    d.star = static_cast<int>(i % 4);
    d.mileage = mileages[i];
    d.coin = i == 3 ? std::numeric_limits<int>::min() : static_cast<int>(i * 1000);
    list.push_back(d);
  }
  auto reference = [](const std::vector<mallowby::LevelData>& l) {
    nlohmann::ordered_json target = nlohmann::ordered_json::array();
    for (const mallowby::LevelData& d : l) {
      nlohmann::ordered_json r;
      r["index"] = d.index;
      r["isCleared"] = d.isCleared;
      r["star"] = d.star;
      r["mileage"] = std::strtod(mallowby::FormatStoredFloat(d.mileage).c_str(), nullptr);
      r["coin"] = d.coin;
      target.push_back(std::move(r));
    }
    nlohmann::ordered_json doc;
    doc["target"] = std::move(target);
    return doc.dump();
  };
  std::string buffer = "left over from before";
  mallowby::LevelData::WriteListJson(list, buffer);
  EXPECT_EQ(buffer, reference(list));
  EXPECT_EQ(mallowby::LevelData::ListToJson({}), reference({}));
  std::vector<mallowby::LevelData> back;
  std::string error;
  ASSERT_TRUE(mallowby::LevelData::ListFromJson(buffer, back, error)) << error;
  ASSERT_EQ(back.size(), list.size());
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(back[i].mileage, list[i].mileage) << i;
}

}  // namespace
