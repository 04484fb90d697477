/*
 * Checks the encrypted save store and the parts it rests on: the file codec, the cipher, Base64
 * and the text form of floats. Store tests write through one store, then open another on the same
 * directory, or decode the file directly, to see what reached the disk. A save over a good file
 * first keeps that file as the backup, so tests that need a fallback save twice and then damage or
 * remove the main file. The log is cleared just before the step under test, where lines are
 * counted, so that setup messages do not count.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "tests/game/persistence/SaveDataTestSupport.h"

namespace fs = std::filesystem;
using mallowby::Crypt;
using mallowby::SaveDataBase;
using savetest::BuildCrypt;
using savetest::ReadFile;
using savetest::SaveDataTest;
using savetest::WriteFile;

namespace {

// The openssl tool takes its key and vector as hex. Each byte gives two digits, high half first,
// so 0xAF becomes "af". The loop variable is unsigned because a negative char would index outside
// the table.
std::string Hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

}  // namespace

TEST_F(SaveDataTest, ValuesSurviveASaveAndAFreshStoreInInsertionOrder) {
  {
    // The inner scope destroys this store, so the values read further down have to come from the
    // file.
    auto s = Open();
    EXPECT_TRUE(log.Contains("no Data"));
    s->SetInt("OwnedCoin", 120);
    s->SetInt("CurrentLevel", 1);
    s->SetFloat("Mileage", 48.5f);
    s->SetString("CurrentCharacter", "Pudding");
    s->SetStringList("ActivatedCharacters", {"Jelly", "Pudding"});
    s->SetInt("OwnedCoin", 130);  // an update keeps the first-insertion place
    ASSERT_TRUE(s->Save());
  }
  auto s = Open();
  EXPECT_TRUE(log.Contains("LocalData"));
  EXPECT_EQ(s->GetInt("OwnedCoin", 0), 130);
  // Exact comparison is fine for this value: 48.5 has an exact binary form and is stored as the
  // text "48.5".
  EXPECT_EQ(s->GetFloat("Mileage", 0), 48.5f);
  EXPECT_EQ(s->GetString("CurrentCharacter", ""), "Pudding");
  EXPECT_EQ(s->GetStringList("ActivatedCharacters", {}), (std::vector<std::string>{"Jelly", "Pudding"}));
  EXPECT_EQ(s->Keys(), (std::vector<std::string>{"OwnedCoin", "CurrentLevel", "Mileage", "CurrentCharacter",
                                                 "ActivatedCharacters"}));
}

TEST_F(SaveDataTest, TheFileIsBomBase64OfAesCbcWithZeroPaddingAsTheOpensslToolReadsIt) {
  std::string key, iv;
  BuildCrypt(&key, &iv);
  {
    auto s = Open();
    s->SetInt("OwnedCoin", 120);
    s->SetInt("CurrentLevel", 1);
    ASSERT_TRUE(s->Save());
  }
  std::string raw = ReadFile(File());
  ASSERT_GE(raw.size(), 4u);
  // The layout is a three-byte UTF-8 mark, one line of Base64 and a closing line break. The mark
  // is cut off below because the tool would not take it as Base64.
  EXPECT_EQ(raw.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(raw.back(), '\n');
  EXPECT_EQ(raw.find('\n'), raw.size() - 1) << "one line of Base64";
  WriteFile(dir / "body.b64", raw.substr(3));
  // Without -nopad the tool would expect its own padding scheme and reject zero bytes; -A makes it
  // read the Base64 as a single line.
  std::string cmd = "openssl enc -d -aes-128-cbc -nopad -base64 -A -K " + Hex(key) + " -iv " + Hex(iv) + " -in " +
                    (dir / "body.b64").string() + " -out " + (dir / "plain.bin").string() + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string plain = ReadFile(dir / "plain.bin");
  // Numbers are stored as strings, with keys and values in two parallel lists. This text is 58
  // bytes long, so the cipher fills it up to 64 with six zero bytes, which the last check
  // compares.
  std::string json = R"({"keys":["OwnedCoin","CurrentLevel"],"values":["120","1"]})";
  ASSERT_EQ(plain.size() % 16, 0u);
  EXPECT_EQ(plain.substr(0, json.size()), json);
  EXPECT_EQ(plain.substr(json.size()), std::string(plain.size() - json.size(), '\0'));
}

TEST(Crypt, PadsWithZerosOnlyUpToTheNextWholeBlock) {
  Crypt c = BuildCrypt();
  std::string error;
  struct Case {
    // A length that already fills whole blocks gets no padding: 16 stays 16 and 0 stays 0, while
    // 33 grows to three blocks, 48.
    size_t plain, cipher;
  } cases[] = {{0, 0}, {1, 16}, {16, 16}, {32, 32}, {33, 48}};
  for (auto [plain, cipher] : cases) {
    auto b64 = c.Encrypt(std::string(plain, 'x'), error);
    ASSERT_TRUE(b64) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mallowby::Base64Decode(*b64, bytes));
    EXPECT_EQ(bytes.size(), cipher) << plain;
    auto back = c.Decrypt(*b64, error);
    ASSERT_TRUE(back);
    // Zero padding does not record the original length, so just the first bytes are compared.
    EXPECT_EQ(back->substr(0, plain), std::string(plain, 'x'));
  }
}

TEST(Base64, RejectsForeignCharactersAndBadPaddingButSkipsWhiteSpace) {
  std::vector<uint8_t> out;
  // The two groups QUJD and RA== give ABC and D; the spaces and the line break between and around
  // them do not count.
  EXPECT_TRUE(mallowby::Base64Decode(" QUJD\nRA== ", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "ABCD");
  // Three of these have a length that is not a multiple of four. The others hold a character
  // outside the alphabet, or data after the padding.
  for (const char* bad : {"QUJ", "QU*D", "QQ===", "QQ=A", "Q"}) EXPECT_FALSE(mallowby::Base64Decode(bad, out)) << bad;
  EXPECT_EQ(mallowby::Base64Encode({'A', 'B', 'C', 'D'}), "QUJDRA==");
}

TEST_F(SaveDataTest, ReadsFollowTheirDefaultsAndUnparsableNumbersReadAsZero) {
  auto s = Open();
  // The caller's default is for a key that is absent. A key whose text is no number reads as zero
  // instead, even when a default is given.
  EXPECT_EQ(s->GetInt("Missing", 5), 5);
  s->SetString("Bad", "abc");
  EXPECT_EQ(s->GetInt("Bad", 5), 0);
  EXPECT_EQ(s->GetFloat("Bad", 2.5f), 0.0f);
  s->SetString("Big", "99999999999");
  // 99999999999 is past the largest int, 2147483647, and reads as zero rather than wrapping to
  // some other number.
  EXPECT_EQ(s->GetInt("Big", 5), 0);
  s->SetInt("Negative", -42);
  EXPECT_EQ(s->GetInt("Negative", 0), -42);
  EXPECT_THROW(s->SetInt("", 1), std::invalid_argument);
  try {
    s->GetString("", "x");
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "invalid key!!");
  }
  // Asking whether the empty key exists is allowed and answers no, whereas setting it throws.
  EXPECT_FALSE(s->ContainsKey(""));
}

TEST_F(SaveDataTest, ClearChangesMemoryOnlyUntilTheNextSave) {
  {
    auto s = Open();
    s->SetInt("OwnedCoin", 7);
    s->Save();
    s->Clear();
    s->MarkClean();  // as if the process were killed now
  }
  {
    // The first store's Clear never reached the disk, so the 7 saved before it is still there.
    // Here Clear is followed by Save, and the value is gone for good.
    auto s = Open();
    EXPECT_EQ(s->GetInt("OwnedCoin", 0), 7);
    s->Clear();
    s->Save();
    EXPECT_EQ(s->GetDictionaryJsonString(), R"({"keys":[],"values":[]})");
  }
  EXPECT_FALSE(Open()->ContainsKey("OwnedCoin"));
}

TEST_F(SaveDataTest, APlaintextWithMoreKeysThanValuesLoadsOnlyThePairs) {
  Crypt c = BuildCrypt();
  std::string error;
  // The text is enciphered by hand so that its lists can differ in length. Key C has no value to
  // go with it and is dropped, and the rest loads normally.
  auto body = c.Encrypt(R"({"keys":["A","B","C"],"values":["1","2"]})", error);
  WriteFile(File(), "\xEF\xBB\xBF" + *body + "\n");
  auto s = Open();
  EXPECT_EQ(s->Keys(), (std::vector<std::string>{"A", "B"}));
}

// Every kind of damage: the store loads the previous good file, keeps the damaged one aside and logs once.
TEST_F(SaveDataTest, AnUndecodableFileFallsBackToTheBackupAndIsKeptAside) {
  Crypt c = BuildCrypt();
  std::string error;
  auto enc = [&](const std::string& json) { return "\xEF\xBB\xBF" + *c.Encrypt(json, error) + "\n"; };
  std::string deep = std::string(200, '[') + std::string(200, ']');
  // The cases fail at successive layers: the Base64 text, the block size (5 bytes are not a
  // multiple of 16), the JSON, and then its content, with a repeated key, 200 nested levels and
  // numbers in place of key names.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"not base64", "\xEF\xBB\xBF###\n"},
      {"not whole blocks", "\xEF\xBB\xBF" + mallowby::Base64Encode({1, 2, 3, 4, 5}) + "\n"},
      {"not json", enc("this is not json")},
      {"repeated key", enc(R"({"keys":["A","A"],"values":["1","2"]})")},
      {"too deep", enc(deep)},
      {"wrong shape", enc(R"({"keys":[1,2],"values":["1","2"]})")},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The whole directory is wiped, since a file kept aside by an earlier case would spoil the
    // count of exactly one.
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
      auto s = Open();
      s->SetInt("OwnedCoin", 50);
      s->Save();
      s->SetInt("OwnedCoin", 60);
      s->Save();  // the file with 50 is now the backup
    }
    WriteFile(File(), k.content);
    log.Clear();
    auto s = Open();
    // The 60 was only in the damaged file, so the player goes back one save, to 50.
    EXPECT_EQ(s->GetInt("OwnedCoin", 0), 50);
    EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("loaded the backup"));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".unreadable-") != std::string::npos) {
        ++aside;
        // The file kept aside must hold the damaged bytes unchanged.
        EXPECT_EQ(ReadFile(e.path()), k.content);
      }
    EXPECT_EQ(aside, 1);
  }
}

TEST_F(SaveDataTest, AnUndecodableFileWithoutABackupStartsEmpty) {
  WriteFile(File(), "garbage!");
  auto s = Open();
  EXPECT_TRUE(s->Keys().empty());
  EXPECT_TRUE(log.Contains("starting empty"));
  // The damaged file must not block later saves, even when the store has nothing in it.
  EXPECT_TRUE(s->Save());  // and the next save makes a good file again
  EXPECT_TRUE(Open()->Keys().empty());
}

// A file that held nothing is damage when a good backup exists; the backup slot keeps the good copy.
TEST_F(SaveDataTest, AFileThatHoldsNothingBesideAGoodBackupIsKeptAsideAndTheBackupLoaded) {
  Crypt c = BuildCrypt();
  std::string error;
  // The first four cases hold nothing once the mark and the white space are taken away; the last
  // shows it only after deciphering.
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"no bytes", ""},
      {"only a byte-order mark", "\xEF\xBB\xBF"},
      {"a byte-order mark and a line break", "\xEF\xBB\xBF\n"},
      {"white space", " \r\n\t "},
      {"deciphered JSON that is white space", "\xEF\xBB\xBF" + *c.Encrypt("  \n ", error) + "\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    SaveTwice();
    WriteFile(File(), k.content);
    log.Clear();
    auto s = Open();
    EXPECT_EQ(s->GetInt("OwnedCoin", 0), 50);
    EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
    EXPECT_EQ(log.CountContaining("loaded the backup"), 1u);
    EXPECT_EQ(CountAside(), 1);
    // The empty file was moved aside at load, so this save has no bad file to rotate into the
    // backup slot. Both files end up with 50.
    ASSERT_TRUE(s->Save());
    EXPECT_EQ(savetest::StoredValue(File(), "OwnedCoin"), "50");
    EXPECT_EQ(savetest::StoredValue(Backup(), "OwnedCoin"), "50");
  }
}

TEST_F(SaveDataTest, AFileThatHoldsNothingWithoutABackupIsAnEmptyStoreAndNeverBecomesTheBackup) {
  WriteFile(File(), "\xEF\xBB\xBF\n");
  auto s = Open();
  EXPECT_TRUE(s->Keys().empty());
  // With no backup to prefer, a file that holds nothing counts as a new store, not as damage, and
  // no error is logged.
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
  s->SetInt("OwnedCoin", 5);
  ASSERT_TRUE(s->Save());
  // A save normally turns the existing file into the backup. That file held nothing here, so the
  // slot stays free until the second save, when the file with 5 can take it.
  EXPECT_FALSE(fs::exists(Backup()));
  ASSERT_TRUE(s->Save());  // a good file may take the backup's place
  EXPECT_EQ(savetest::StoredValue(Backup(), "OwnedCoin"), "5");
}

// An earlier session kept a damaged file aside and was killed before it saved again.
TEST_F(SaveDataTest, AMissingFileBesideAGoodBackupLoadsTheBackup) {
  SaveTwice();
  fs::remove(File());
  log.Clear();
  auto s = Open();
  EXPECT_TRUE(log.Contains("no Data"));
  // SaveTwice left 60 in the file just removed and 50 in the backup.
  EXPECT_EQ(s->GetInt("OwnedCoin", 0), 50);
  EXPECT_EQ(log.Count(mb::LogLevel::Warning), 1u);
  // The recovered values are not in the main file yet, so the store counts as changed and a later
  // save can write them back.
  EXPECT_TRUE(s->Dirty());
}

TEST(SaveCodec, TellsEmptyFromDamagedAndNamesTheLayerThatFailed) {
  Crypt c = BuildCrypt();
  std::string error;
  auto enc = [&](const std::string& json) { return "\xEF\xBB\xBF" + *c.Encrypt(json, error) + "\n"; };
  using mallowby::SaveDecode;
  // Sixteen zero bytes are one full block of padding and therefore count as empty, whereas an
  // enciphered empty object is a valid document and decodes as Ok with no entries.
  struct Case {
    const char* name;
    std::string text;
    SaveDecode expected;
    const char* reason;
  } cases[] = {
      {"no bytes", "", SaveDecode::Empty, ""},
      {"a byte-order mark", "\xEF\xBB\xBF", SaveDecode::Empty, ""},
      {"white space", "\xEF\xBB\xBF \f\v\n", SaveDecode::Empty, ""},
      {"deciphered zero bytes", enc(std::string(16, '\0')), SaveDecode::Empty, ""},
      {"an empty document", enc("{}"), SaveDecode::Ok, ""},
      {"a save", savetest::SaveText({{"A", "1"}}), SaveDecode::Ok, ""},
      {"not Base64", "\xEF\xBB\xBF###\n", SaveDecode::Damaged, "cannot decipher"},
      {"not whole blocks", mallowby::Base64Encode({1, 2, 3, 4, 5}), SaveDecode::Damaged, "cannot decipher"},
      {"not JSON", enc("this is not json"), SaveDecode::Damaged, "not a save document"},
      {"a JSON array", enc("[\"keys\"]"), SaveDecode::Damaged, "not a save document"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The stale entry shows that the decoder empties its output on any result other than Ok, so a
    // caller cannot pick up old values after a failure.
    mallowby::SaveEntries out{{"stale", "entry"}};
    std::string reason;
    EXPECT_EQ(mallowby::DecodeSaveText(c, k.text, out, reason), k.expected);
    if (k.expected != SaveDecode::Ok) {
      EXPECT_TRUE(out.empty());
    }
    // The expected reason is compared as a prefix, so the decoder may add detail after it. An
    // empty prefix matches any text.
    EXPECT_EQ(reason.rfind(k.reason, 0), 0u) << reason;
  }
  mallowby::SaveEntries out;
  std::string reason;
  // Five characters cannot be an AES-128 key, which needs 16 bytes. Decoding then reports damage
  // and encoding returns nothing, so neither goes on with a bad key.
  EXPECT_EQ(mallowby::DecodeSaveText(Crypt("short", "short"), savetest::SaveText({{"A", "1"}}), out, reason),
            SaveDecode::Damaged);
  EXPECT_FALSE(mallowby::EncodeSaveText(Crypt("short", "short"), {{"A", "1"}}, error));
}

TEST_F(SaveDataTest, TheCodecReadsAndWritesExactlyTheFilesTheStoreDoes) {
  // The values cover a two-byte UTF-8 character, quotes that need escaping in JSON, and an empty
  // string, which must come back as present and not as missing.
  const mallowby::SaveEntries entries{{"OwnedCoin", "120"}, {"Name", "Pudding \xC3\xA9 \"quoted\""}, {"Empty", ""}};
  {
    auto s = Open();
    for (const auto& [k, v] : entries) s->SetString(k, v);
    ASSERT_TRUE(s->Save());
  }
  // Whole files can be compared because the same key, vector and entries give the same bytes;
  // nothing random goes into the file.
  EXPECT_EQ(ReadFile(File()), savetest::SaveText(entries));
  mallowby::SaveEntries out;
  std::string reason;
  ASSERT_EQ(mallowby::DecodeSaveText(BuildCrypt(), ReadFile(File()), out, reason), mallowby::SaveDecode::Ok);
  EXPECT_EQ(out, entries);
}

// The game writes floats as plain decimal text; anything else strtof happens to accept is not ours.
TEST_F(SaveDataTest, StoredFloatsReadOnlyPlainDecimalText) {
  // There are three outcomes. Hex, infinity and not-a-number spellings give the caller's default
  // with a warning, text without a complete number such as "1e" gives zero silently, and plain
  // decimals give their value, with a sign, an exponent or outer spaces allowed.
  struct Case {
    const char* text;
    float expected;
    bool warns;
  } cases[] = {
      {"0x10", 7.5f, true},     {"0x1p3", 7.5f, true},    {"inf", 7.5f, true},   {"-inf", 7.5f, true},
      {"Infinity", 7.5f, true}, {"nan", 7.5f, true},      {"-NAN", 7.5f, true},  {"1e3", 1000.0f, false},
      {"-2.5", -2.5f, false},   {" 4.25 ", 4.25f, false}, {"+1.5", 1.5f, false}, {".5", 0.5f, false},
      {"2.", 2.0f, false},      {"-1E-2", -0.01f, false}, {"abc", 0.0f, false},  {"1e", 0.0f, false},
  };
  auto s = Open();
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    s->SetString("Speed", k.text);
    log.Clear();
    // The default 7.5 is not the value of any accepted text, so it shows clearly that the stored
    // text was refused.
    EXPECT_EQ(s->GetFloat("Speed", 7.5f), k.expected);
    EXPECT_EQ(log.Count(mb::LogLevel::Warning), k.warns ? 1u : 0u);
    EXPECT_EQ(log.CountContaining("\"Speed\""), k.warns ? 1u : 0u);
  }
}

TEST_F(SaveDataTest, AFailedWriteLeavesTheOldFileIntactAndLogsOneLine) {
  auto s = Open();
  s->SetInt("OwnedCoin", 10);
  ASSERT_TRUE(s->Save());
  std::string before = ReadFile(File());
  s->SetInt("OwnedCoin", 20);
  log.Clear();
  // The fault is not cleared before the second save below, which must succeed, so an injected
  // fault strikes once and is then used up.
  mallowby::InjectFileFaultForTesting(mallowby::FileOp::Write, ENOSPC);
  EXPECT_FALSE(s->Save());
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
  EXPECT_EQ(ReadFile(File()), before);
  // A failed save must also remove its temporary file, or leftovers would stay beside the real
  // one.
  EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
  EXPECT_TRUE(s->Dirty());
  EXPECT_TRUE(s->Save());  // the game goes on; the next save succeeds
  EXPECT_EQ(Open()->GetInt("OwnedCoin", 0), 20);
}

TEST_F(SaveDataTest, AnAbsurdlyLargeFileIsNotRead) {
  {
    auto s = Open();
    s->SetInt("OwnedCoin", 3);
    s->Save();
    // The second save of the same value gives the backup a 3 as well, which is what loads once the
    // main file is overwritten.
    s->Save();
  }
  // This writes 17 times 1048576, or 17825792, bytes. The letter A is valid Base64, so it is the
  // size that has to rule the file out, as the log line checked below confirms.
  std::ofstream(File(), std::ios::binary | std::ios::trunc) << std::string(17u << 20, 'A');
  auto s = Open();
  EXPECT_EQ(s->GetInt("OwnedCoin", 0), 3);
  EXPECT_TRUE(log.Contains("larger than"));
}

TEST(StoredFloat, RoundTripsWithTheShortestText) {
  // 0.1 has no exact binary form, yet the text "0.1" is enough to read back the same float. 1e-7
  // and 3.4e38 test very small values and those near the top of the range.
  for (float f : {48.5f, 0.1f, 12.5f, -3.25f, 1e-7f, 3.4e38f}) {
    std::string s = mallowby::FormatStoredFloat(f);
    EXPECT_EQ(std::strtof(s.c_str(), nullptr), f) << s;
  }
  EXPECT_EQ(mallowby::FormatStoredFloat(48.5f), "48.5");
  EXPECT_EQ(mallowby::FormatStoredFloat(0.1f), "0.1");
}
