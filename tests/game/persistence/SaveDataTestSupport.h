// Shared by the save-store tests: the game's cipher, whole-file helpers and a fixture with a fresh
// data directory and a log that records every line.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/persistence/Crypt.h"
#include "game/persistence/SaveData.h"
#include "game/platform/AtomicFile.h"
#include "tests/support/TempDir.h"

namespace savetest {

namespace fs = std::filesystem;

// The cipher settings the game ships with.
inline mallowby::Crypt BuildCrypt(std::string* keyOut = nullptr, std::string* ivOut = nullptr) {
  mb::Settings s;
  std::string error;
  EXPECT_TRUE(s.LoadFile(std::string(MB_SOURCE_ASSET_DIR) + "/settings/build.json", error)) << error;
  std::string key = s.GetString("cipherKey"), iv = s.GetString("cipherIv");
  if (keyOut) *keyOut = key;
  if (ivOut) *ivOut = iv;
  return mallowby::Crypt(key, iv);
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const fs::path& p, const std::string& content) {
  std::ofstream out(p, std::ios::binary);
  out << content;
}

// A save file's text holding `entries`, as the game writes it.
inline std::string SaveText(const mallowby::SaveEntries& entries) {
  std::string error;
  auto text = mallowby::EncodeSaveText(BuildCrypt(), entries, error);
  EXPECT_TRUE(text) << error;
  return text ? *text : std::string();
}

// The value of `key` in the save file at `p`, or "<undecodable>" / "<absent>".
inline std::string StoredValue(const fs::path& p, const std::string& key) {
  mallowby::SaveEntries entries;
  std::string reason;
  if (mallowby::DecodeSaveText(BuildCrypt(), ReadFile(p), entries, reason) != mallowby::SaveDecode::Ok)
    return "<undecodable>";
  for (const auto& [k, v] : entries)
    if (k == key) return v;
  return "<absent>";
}

// Every name in a directory with its type and bytes: equal snapshots mean nothing was written,
// renamed, created or removed there.
inline std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    auto type = fs::symlink_status(e.path()).type();
    out[e.path().filename().string()] = type == fs::file_type::regular
                                            ? "file:" + ReadFile(e.path())
                                            : "type:" + std::to_string(static_cast<int>(type));
  }
  return out;
}

struct RunResult {
  bool exited = false;  // false: killed by `signal`
  int code = -1;
  int signal = 0;
  std::string output;  // stdout and stderr together
};

// Runs a program and waits for it. `fileSizeLimit` (bytes, when not negative) limits the files the
// program may write, with the signal for going past it at its default action (death). A program still
// running after `seconds` is killed (a hang fails the test instead of stalling it).
inline RunResult Run(const std::vector<std::string>& args, long fileSizeLimit = -1, unsigned seconds = 60) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  RunResult r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    ::close(fds[1]);
    if (fileSizeLimit >= 0) {
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::signal(SIGXFSZ, SIG_DFL);
    ::alarm(seconds);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    r.output.append(buf, static_cast<size_t>(n));
  }
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return r;
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return r;
}

class SaveDataTest : public ::testing::Test {
 protected:
  void TearDown() override { mallowby::ClearFileFaultsForTesting(); }
  std::unique_ptr<mallowby::SaveDataBase> Open() {
    return std::make_unique<mallowby::SaveDataBase>(dir.string() + "/", "Co.Game.savedata.json", BuildCrypt());
  }
  fs::path File() const { return dir / "Co.Game.savedata.json"; }
  fs::path Backup() const { return dir / "Co.Game.savedata.json.bak"; }
  // A saved file holding OwnedCoin=60 and its backup holding OwnedCoin=50.
  void SaveTwice() {
    auto s = Open();
    s->SetInt("OwnedCoin", 50);
    ASSERT_TRUE(s->Save());
    s->SetInt("OwnedCoin", 60);
    ASSERT_TRUE(s->Save());
  }
  int CountAside() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().find(".unreadable-") != std::string::npos) ++n;
    return n;
  }
  mbtest::TempDir tmp;
  fs::path dir{tmp.Str()};
  mb::MemorySink log;
  mb::ScopedLogSink logScope{log};
};

}  // namespace savetest
