// mallowby-save, run as the built binary on a temporary directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <nlohmann/json.hpp>

#include "tests/game/persistence/SaveDataTestSupport.h"

namespace fs = std::filesystem;
using savetest::ReadFile;
using savetest::SaveText;
using savetest::Snapshot;
using savetest::StoredValue;
using savetest::WriteFile;

namespace {

// Runs the built save tool as a child process on files in a temporary directory, then checks its
// exit code, its output and what is left on disk. SetUp fixes the paths of one save and its `.bak`
// neighbour, Input writes the JSON that a write command takes, and Tool starts the binary. Where a
// run must change nothing, a Snapshot of the save directory is taken before it and compared
// afterwards, so the files of that case have to be in place before the first Snapshot.
class SaveInspectTest : public savetest::SaveDataTest {
 protected:
  savetest::RunResult Tool(std::vector<std::string> args) {
    // The binary's path goes in front, so callers pass just the subcommand, its operands and its
    // flags.
    args.insert(args.begin(), std::string(MB_BUILD_DIR) + "/tools/saveinspect/mallowby-save");
    return savetest::Run(args, -1, 20);
  }
  // The JSON the tool writes from, outside the directory whose contents the tests compare.
  std::string Input(const std::string& json) {
    // The name is fixed, so a second call in the same test overwrites the first input.
    fs::path p = dir / "input.json";
    WriteFile(p, json);
    return p.string();
  }
  void SetUp() override {
    // The base runs first because the paths below are built from its `dir`.
    SaveDataTest::SetUp();
    saves = dir / "saves";
    file = saves / "Co.Game.savedata.json";
    backup = saves / "Co.Game.savedata.json.bak";
    fs::create_directories(saves);
  }
  fs::path saves, file, backup;
};

// Counts newline characters, so an expected 1 means a single message that also ends its line; the
// same text without a newline would count 0.
size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

}  // namespace

TEST_F(SaveInspectTest, PrintNamesWhatFailedExitsNonZeroAndChangesNothing) {
  mallowby::Crypt c = savetest::BuildCrypt();
  std::string error;
  // `make` puts the bad file at the save's path, and `says` is the fragment its message must
  // contain.
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* says;
  } cases[] = {
      {"missing", [](const fs::path&) {}, "cannot read"},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }, "cannot read"},
      {"a FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, "cannot read"},
      {"not Base64", [](const fs::path& p) { WriteFile(p, "\xEF\xBB\xBF###\n"); }, "cannot decipher"},
      {"not JSON", [&](const fs::path& p) { WriteFile(p, "\xEF\xBB\xBF" + *c.Encrypt("not json", error) + "\n"); },
       "not a save document"},
      {"empty", [](const fs::path& p) { WriteFile(p, ""); }, "not a save document"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // An earlier case may have left a directory or a FIFO at the save's path. Neither can be
    // replaced by an ordinary write, so each case starts from an empty directory.
    fs::remove_all(saves);
    fs::create_directories(saves);
    // A readable backup with 50 coins lies beside every bad save, so a tool that quietly fell back
    // to it would fail the exit code check.
    WriteFile(backup, SaveText({{"OwnedCoin", "50"}}));
    k.make(file);
    auto before = Snapshot(saves);
    auto r = Tool({"print", file.string()});
    // A plain blocking open of the FIFO would wait for a writer that never comes, so a normal exit
    // also shows that the tool does not hang there.
    EXPECT_TRUE(r.exited) << "signal " << r.signal;
    EXPECT_NE(r.code, 0);
    EXPECT_EQ(Lines(r.output), 1u) << r.output;
    EXPECT_NE(r.output.find(k.says), std::string::npos) << r.output;
    // This covers the backup too: a failed print neither restores nor repairs.
    EXPECT_EQ(Snapshot(saves), before);
  }
}

TEST_F(SaveInspectTest, PrintShowsAGoodSaveAndLeavesItAlone) {
  WriteFile(file, SaveText({{"OwnedCoin", "60"}, {"CurrentCharacter", "Pudding"}}));
  auto before = Snapshot(saves);
  auto r = Tool({"print", file.string()});
  EXPECT_EQ(r.code, 0) << r.output;
  // With exceptions turned off, unreadable output gives a discarded value, so the comparison below
  // fails instead of the test throwing.
  auto j = nlohmann::json::parse(r.output, nullptr, false);
  // Keys and values pair up by index, and JSON arrays compare in order, so the output must also
  // keep the order given to SaveText.
  EXPECT_EQ(j, nlohmann::json::parse(R"({"keys":["OwnedCoin","CurrentCharacter"],"values":["60","Pudding"]})"));
  EXPECT_EQ(Snapshot(saves), before);
}

TEST_F(SaveInspectTest, WriteKeepsTheReplacedSaveAsTheBackup) {
  WriteFile(file, SaveText({{"OwnedCoin", "60"}}));
  auto r = Tool({"write", file.string(), Input(R"({"keys":["OwnedCoin"],"values":["70"]})")});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(StoredValue(file, "OwnedCoin"), "70");
  EXPECT_EQ(StoredValue(backup, "OwnedCoin"), "60");
}

TEST_F(SaveInspectTest, WriteReplacesAnUndecodableFileOnlyWhenForcedAndKeepsIt) {
  const std::string damaged = "\xEF\xBB\xBF###\n";
  const std::string json = Input(R"({"keys":["OwnedCoin"],"values":["70"]})");
  WriteFile(file, damaged);
  auto before = Snapshot(saves);
  auto refused = Tool({"write", file.string(), json});
  EXPECT_NE(refused.code, 0);
  EXPECT_EQ(Lines(refused.output), 1u) << refused.output;
  EXPECT_NE(refused.output.find("cannot decipher"), std::string::npos) << refused.output;
  // The refusal must come before the tool touches the disk: no backup and no leftover temporary
  // file may appear.
  EXPECT_EQ(Snapshot(saves), before);

  auto forced = Tool({"write", file.string(), json, "--force"});
  EXPECT_EQ(forced.code, 0) << forced.output;
  EXPECT_EQ(StoredValue(file, "OwnedCoin"), "70");
  // No backup existed, so the damaged bytes take the `.bak` place unchanged. The next test has a
  // good backup there, and the damaged file goes elsewhere.
  EXPECT_EQ(ReadFile(backup), damaged);
}

// The backup is the last good copy; forcing over a damaged file must not spend it.
TEST_F(SaveInspectTest, AForcedWriteKeepsAGoodBackupAndPutsTheDamagedFileAside) {
  const std::string damaged = "\xEF\xBB\xBF###\n";
  WriteFile(file, damaged);
  WriteFile(backup, SaveText({{"OwnedCoin", "50"}}));
  auto r = Tool({"write", file.string(), Input(R"({"keys":["OwnedCoin"],"values":["70"]})"), "--force"});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(StoredValue(file, "OwnedCoin"), "70");
  EXPECT_EQ(StoredValue(backup, "OwnedCoin"), "50");
  int aside = 0;
  // The name is searched for a fragment because the rest of it is not fixed by this test.
  for (const auto& e : fs::directory_iterator(saves))
    if (e.path().filename().string().find(".unreadable-") != std::string::npos) {
      ++aside;
      EXPECT_EQ(ReadFile(e.path()), damaged);
    }
  // Without this count the loop would pass even if no file had been set aside.
  EXPECT_EQ(aside, 1);
}
