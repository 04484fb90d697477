// The save file against sudden death: the headless game saves on every frame and is killed with
// SIGKILL at random moments, again and again, each start on the data its killed predecessor left.
// After every kill the file and its backup decode, the file is never older than its backup, and the
// next start loads the file.
//
// The kill delays come from a fixed seed (printed; MB_KILL_SEED=N replays another). Timing on a
// loaded machine still moves where each kill lands, so the delays are scaled to the measured time
// from start to first save, and a kill before any save (no file yet, or the previous run's file
// untouched) is a valid outcome like any other.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/persistence/Crypt.h"
#include "game/persistence/SaveData.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

constexpr unsigned kDefaultSeed = 20261224;
// A sanitizer build starts some ten times slower; there the kills look for memory errors in the
// same paths, and fewer of them keep the test within its time limit on a busy machine.
constexpr int kKills = kSanitized ? 50 : 100;
// Five fresh data directories, so that the very first save of a player is killed too.
constexpr int kKillsPerDirectory = kKills / 5;
// Kills land up to this long (or half the start-up time, if longer: sanitizer builds) after the
// expected first save. Every run pays for its start-up, so a longer window buys few more saves.
constexpr milliseconds kMinSavingWindow{200};
// Far more frames than any run lives before its kill (a frame and its save take milliseconds).
constexpr int kScriptFrames = 40000;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The save file's name and cipher, from the build settings the binary reads.
struct SaveNames {
  std::string fileName;
  mallowby::Crypt crypt{"", ""};
};

SaveNames ReadSaveNames() {
  auto settings = nlohmann::json::parse(ReadText(MB_BUILD_DIR "/assets/settings/build.json"), nullptr, false);
  SaveNames names;
  if (!settings.is_object()) return names;
  names.fileName = settings.value("company", "") + "." + settings.value("product", "") + ".savedata.json";
  names.crypt = mallowby::Crypt(settings.value("cipherKey", ""), settings.value("cipherIv", ""));
  return names;
}

// One save file as the next start would find it.
struct FileState {
  bool exists = false;
  struct stat st {};
  mallowby::SaveDecode decode = mallowby::SaveDecode::Damaged;
  std::string reason;
  std::optional<long long> coins;  // the coin counter: it only grows while the game plays by itself
};

FileState Inspect(const fs::path& path, const mallowby::Crypt& crypt) {
  FileState f;
  if (::stat(path.c_str(), &f.st) != 0) return f;
  f.exists = true;
  mallowby::SaveEntries entries;
  f.decode = mallowby::DecodeSaveText(crypt, ReadText(path), entries, f.reason);
  for (const auto& [key, value] : entries) {
    long long n = 0;
    if (key == "OwnedCoin" && std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc{})
      f.coins = n;
  }
  return f;
}

std::optional<struct stat> StatOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::string Problem(const FileState& f) {
  return f.decode == mallowby::SaveDecode::Empty ? "it decodes as empty" : f.reason;
}

bool NotOlder(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec >= b.st_mtim.tv_nsec;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Starts the headless game with standard output and error going to `logPath`.
pid_t StartGame(const std::vector<std::string>& args, const fs::path& logPath) {
  std::vector<std::string> all{MB_BUILD_DIR "/app/mallowby-headless"};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// The work area: scripts, logs and the data directories; kept for a look when the test fails.
struct WorkDir {
  fs::path path = fs::temp_directory_path() / ("mb-savekill-" + std::to_string(::getpid()));
  WorkDir() {
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~WorkDir() {
    if (::testing::Test::HasFailure()) {
      std::printf("[SaveKill] kept %s\n", path.c_str());
      return;
    }
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Pause and resume alternate on every frame, and each is a save; the tap starts a run whose coins
// make each save's content differ from the one before.
std::string SavingScript() {
  std::string s;
  for (int frame = 1; frame <= kScriptFrames; ++frame) {
    if (frame == 5) s += "tap 540 960\n";
    s += frame % 2 ? "pause\nwait 1\n" : "resume\nwait 1\n";
  }
  return s;
}

TEST(SaveKill, TheSaveFileSurvivesTheGameBeingKilledWhileItSaves) {
  const SaveNames names = ReadSaveNames();
  ASSERT_TRUE(names.crypt.IsUsable()) << "no usable build settings under " MB_BUILD_DIR "/assets";
  unsigned seed = kDefaultSeed;
  if (const char* s = std::getenv("MB_KILL_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));

  WorkDir work;
  const fs::path script = work.path / "saving.txt";
  std::ofstream(script) << SavingScript();
  const fs::path log = work.path / "run.log";
  auto gameArgs = [&](const fs::path& dataDir) {
    return std::vector<std::string>{"--quiet",        "--keep-data", "--data-dir",
                                    dataDir.string(), "--script",    script.string()};
  };

  // How long a start takes to its first save on this machine, in this build, right now.
  Clock::duration firstSave{};
  {
    const fs::path dir = work.path / "calibration";
    fs::create_directories(dir);
    const Clock::time_point start = Clock::now();
    pid_t pid = StartGame(gameArgs(dir), log);
    ASSERT_GT(pid, 0) << "cannot start " MB_BUILD_DIR "/app/mallowby-headless";
    // Polls for the file, and for the game ending by itself (a broken start never saves).
    bool running = true;
    int status = 0;
    while (running && !fs::exists(dir / names.fileName) && Clock::now() - start < std::chrono::seconds(30)) {
      running = ::waitpid(pid, &status, WNOHANG) == 0;
      if (running) std::this_thread::sleep_for(microseconds(500));
    }
    firstSave = Clock::now() - start;
    if (running) {
      ::kill(pid, SIGKILL);
      WaitFor(pid);
    }
    ASSERT_TRUE(fs::exists(dir / names.fileName)) << "the game never saved; its log:\n" << ReadText(log);
  }
  const auto window = std::max<Clock::duration>(kMinSavingWindow, firstSave / 2);
  const auto maxDelay = std::chrono::duration_cast<microseconds>(firstSave + window);
  std::printf("[SaveKill] seed %u; first save after %lld ms; kill delays 0..%lld ms\n", seed,
              static_cast<long long>(std::chrono::duration_cast<milliseconds>(firstSave).count()),
              static_cast<long long>(maxDelay.count() / 1000));
  std::fflush(stdout);

  std::mt19937 random(seed);
  std::uniform_int_distribution<long long> delays(0, maxDelay.count());
  const std::string bakName = names.fileName + ".bak";
  fs::path dir;
  std::optional<long long> lastCoins;
  int duringSaving = 0, insideWrite = 0, withBackup = 0;
  long long maxCoins = 0;
  const Clock::time_point begin = Clock::now();
  for (int round = 0; round < kKills; ++round) {
    const microseconds delay(delays(random));
    if (round % kKillsPerDirectory == 0) {
      dir = work.path / ("data-" + std::to_string(round / kKillsPerDirectory));
      fs::create_directories(dir);
      lastCoins.reset();
    }
    const auto before = StatOf(dir / names.fileName);
    const std::vector<fs::path> temporaries{dir / (names.fileName + ".tmp"), dir / (bakName + ".tmp")};
    std::vector<std::optional<struct stat>> temporariesBefore;
    for (const auto& t : temporaries) temporariesBefore.push_back(StatOf(t));

    const Clock::time_point start = Clock::now();
    pid_t pid = StartGame(gameArgs(dir), log);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_until(start + delay);
    ::kill(pid, SIGKILL);
    const int status = WaitFor(pid);
    const std::string where = "kill " + std::to_string(round) + " after " + std::to_string(delay.count()) +
                              " us (seed " + std::to_string(seed) + ") in " + dir.string();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << where << ": the game ended by itself (status " << status << "); its log:\n"
        << ReadText(log);

    const FileState main = Inspect(dir / names.fileName, names.crypt);
    const FileState bak = Inspect(dir / bakName, names.crypt);
    if (main.exists) {
      ASSERT_EQ(main.decode, mallowby::SaveDecode::Ok) << where << ": the save file: " << Problem(main);
    }
    if (bak.exists) {
      ++withBackup;
      ASSERT_TRUE(main.exists) << where << ": a backup without its save file";
      ASSERT_EQ(bak.decode, mallowby::SaveDecode::Ok) << where << ": the backup: " << Problem(bak);
      ASSERT_TRUE(NotOlder(main.st, bak.st))
          << where << ": the save file (" << main.st.st_mtim.tv_sec << "." << main.st.st_mtim.tv_nsec
          << ") is older than its backup (" << bak.st.st_mtim.tv_sec << "." << bak.st.st_mtim.tv_nsec << ")";
      if (main.coins && bak.coins) {
        ASSERT_GE(*main.coins, *bak.coins) << where << ": the save holds fewer coins than its backup";
      }
    }
    if (main.coins) {
      // A start loads the last save and plays on from it: a kill never takes progress back.
      if (lastCoins) {
        ASSERT_GE(*main.coins, *lastCoins) << where << ": the coins went back";
      }
      lastCoins = main.coins;
      maxCoins = std::max(maxCoins, *main.coins);
    }
    // A start that found the file damaged would have put it aside under this name.
    for (const auto& entry : fs::directory_iterator(dir))
      ASSERT_EQ(entry.path().filename().string().find(".unreadable-"), std::string::npos)
          << where << ": a start found a damaged save: " << entry.path();

    if (main.exists && (!before || !SameFile(main.st, *before))) ++duringSaving;
    // A temporary file that this run created or wrote to and did not get to rename.
    for (size_t i = 0; i < temporaries.size(); ++i) {
      const auto t = StatOf(temporaries[i]);
      if (t && (!temporariesBefore[i] || !SameFile(*t, *temporariesBefore[i]))) {
        ++insideWrite;
        break;
      }
    }
  }
  const auto killsTook = std::chrono::duration_cast<milliseconds>(Clock::now() - begin).count();
  std::printf(
      "[SaveKill] %d kills in %lld ms: %d after the run had saved, %d of them inside a write (a temporary "
      "file left), %d with a backup; coins reached %lld\n",
      kKills, static_cast<long long>(killsTook), duringSaving, insideWrite, withBackup, maxCoins);
  std::fflush(stdout);
  // Without kills among the saves the test above proved nothing.
  EXPECT_GT(duringSaving, 0);

  // A torn temporary file, as a kill in the middle of a write leaves it, must not be taken for the save.
  const fs::path file = dir / names.fileName;
  ASSERT_TRUE(fs::exists(file)) << "no run of the last data directory saved";
  const std::string saved = ReadText(file);
  std::ofstream(dir / (names.fileName + ".tmp"), std::ios::binary) << saved.substr(0, saved.size() / 2);
  const fs::path summary = work.path / "summary.json";
  pid_t pid =
      StartGame({"--frames", "30", "--keep-data", "--data-dir", dir.string(), "--summary", summary.string()}, log);
  ASSERT_GT(pid, 0);
  const int status = WaitFor(pid);
  const std::string text = ReadText(log);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "; its log:\n" << text;
  EXPECT_NE(text.find("LocalData"), std::string::npos) << text;
  EXPECT_EQ(text.find("cannot be read"), std::string::npos) << text;
  auto result = nlohmann::json::parse(ReadText(summary), nullptr, false);
  EXPECT_EQ(result.value("errors", -1), 0) << text;
  const FileState after = Inspect(file, names.crypt);
  ASSERT_EQ(after.decode, mallowby::SaveDecode::Ok) << Problem(after);
  if (lastCoins) {
    ASSERT_TRUE(after.coins.has_value());
    EXPECT_GE(*after.coins, *lastCoins);
  }
}

}  // namespace
