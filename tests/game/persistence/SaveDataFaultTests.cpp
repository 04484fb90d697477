// The save store under failing disks, unreadable files, things that are not files, and a file-size
// limit: a good copy always survives, and each failure is one log line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tests/game/persistence/SaveDataTestSupport.h"

namespace fs = std::filesystem;
using mallowby::FileOp;
using savetest::ReadFile;
using savetest::SaveDataTest;
using savetest::StoredValue;
using savetest::WriteFile;

namespace {
int CountTemporary(const fs::path& dir) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".tmp") ++n;
  return n;
}
}  // namespace

TEST_F(SaveDataTest, EachFailingStepOfASaveKeepsAGoodFileAndBackupAndIsReportedOnce) {
  struct Case {
    const char* name;
    FileOp op;
    int errnoValue;
    bool saved;
    const char* backupAfter;  // the backup holds the current file once the rotation is done
  } cases[] = {
      {"create the temporary file", FileOp::Open, EACCES, false, "50"},
      {"write", FileOp::Write, ENOSPC, false, "50"},
      {"sync the file", FileOp::Sync, EIO, false, "50"},
      {"keep the current file as the backup", FileOp::RotateBackup, EIO, false, "50"},
      {"rename over the file", FileOp::Rename, EXDEV, false, "60"},
      {"sync the directory", FileOp::SyncDirectory, EIO, true, "60"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    SaveTwice();
    auto s = Open();
    s->SetInt("OwnedCoin", 70);
    log.Clear();
    mallowby::InjectFileFaultForTesting(k.op, k.errnoValue);
    EXPECT_EQ(s->Save(), k.saved);
    mallowby::ClearFileFaultsForTesting();
    EXPECT_EQ(StoredValue(File(), "OwnedCoin"), k.saved ? "70" : "60");
    EXPECT_EQ(StoredValue(Backup(), "OwnedCoin"), k.backupAfter);
    EXPECT_EQ(CountTemporary(dir), 0);
    EXPECT_EQ(log.CountContaining(std::strerror(k.errnoValue)), 1u);
    EXPECT_EQ(log.Count(mb::LogLevel::Error), k.saved ? 0u : 1u);
    EXPECT_EQ(log.Count(mb::LogLevel::Warning), k.saved ? 1u : 0u);
    EXPECT_EQ(s->Dirty(), !k.saved);
    ASSERT_TRUE(s->Save());  // the fault has passed: the next save goes through
    EXPECT_EQ(StoredValue(File(), "OwnedCoin"), "70");
  }
}

// A newer file the game cannot read right now is not damage: it must still be there, unchanged,
// when the cause goes away.
TEST_F(SaveDataTest, AFileThatCannotBeReadNowStaysInPlaceAndIsNeverSavedOver) {
  struct Case {
    const char* name;
    FileOp op;
    int errnoValue;
  } cases[] = {
      {"permission denied", FileOp::Open, EACCES},
      {"operation not permitted", FileOp::Open, EPERM},
      {"input/output error", FileOp::Read, EIO},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    SaveTwice();
    const std::string before = ReadFile(File());
    log.Clear();
    mallowby::InjectFileFaultForTesting(k.op, k.errnoValue);  // the main file's read; the backup reads fine
    auto s = Open();
    mallowby::ClearFileFaultsForTesting();
    EXPECT_EQ(s->GetInt("OwnedCoin", 0), 50);
    EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
    EXPECT_EQ(log.CountContaining(std::strerror(k.errnoValue)), 1u);
    EXPECT_EQ(CountAside(), 0);
    s->SetInt("OwnedCoin", 99);
    log.Clear();
    EXPECT_FALSE(s->Save());
    EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
    EXPECT_EQ(ReadFile(File()), before);
    EXPECT_EQ(StoredValue(Backup(), "OwnedCoin"), "50");
    s->MarkClean();
  }
}

// FIFOs and directories are opened without blocking and refused; the load never hangs (the alarm
// fails the test if it does).
TEST_F(SaveDataTest, SomethingThatIsNotAFileAtTheSavePathIsUnreadableNotDamage) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
  } cases[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a directory", [](const fs::path& p) { fs::create_directory(p); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    SaveTwice();
    fs::remove(File());
    k.make(File());
    auto type = fs::symlink_status(File()).type();
    log.Clear();
    ::alarm(20);
    auto s = Open();
    ::alarm(0);
    EXPECT_EQ(s->GetInt("OwnedCoin", 0), 50);
    EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("not a regular file"));
    s->SetInt("OwnedCoin", 99);
    EXPECT_FALSE(s->Save());
    EXPECT_EQ(fs::symlink_status(File()).type(), type);
    EXPECT_EQ(StoredValue(Backup(), "OwnedCoin"), "50");
    EXPECT_EQ(CountAside(), 0);
    s->MarkClean();
  }
}

TEST_F(SaveDataTest, AFifoAtTheBackupPathIsSkippedWithoutBlocking) {
  WriteFile(File(), "garbage!");
  ASSERT_EQ(::mkfifo(Backup().c_str(), 0600), 0);
  ::alarm(20);
  auto s = Open();
  ::alarm(0);
  EXPECT_TRUE(s->Keys().empty());
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("starting empty"));
}

// Past a file-size limit the kernel sends SIGXFSZ, whose default action kills the game mid-save.
TEST_F(SaveDataTest, TheGameUnderAFileSizeLimitReportsTheFailedSaveAndExitsNormally) {
  auto r = savetest::Run(
      {std::string(MB_BUILD_DIR) + "/app/mallowby-headless", "--frames", "30", "--data-dir", dir.string()},
      /*fileSizeLimit=*/0);
  EXPECT_TRUE(r.exited) << "killed by signal " << r.signal << "\n" << r.output;
  EXPECT_NE(r.output.find("[SaveData] Unable to save"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(std::strerror(EFBIG)), std::string::npos) << r.output;
}
