// mallowby-levelbot: plays the built-in levels headless in one session and prints each run's result.
//   mallowby-levelbot [--level N] [--max-seconds S] [--data-dir DIR] [--verbose] [--trace] [--idle]
//                     [--screenshots DIR] [--script-out FILE] [--naive] [--rhythm SECONDS] [--reaction SECONDS]
//                     [--remote-config FILE]
//   mallowby-levelbot --table FILE|- | --table-check FILE
// Without --level the session plays every level from the first, going on from each success by the
// success popup's Next button as a player does (a failed run goes on by loading the next level).
// --screenshots saves home, jump, spin and goal PNGs per level under DIR/levelN/. --idle only starts
// each run and then keeps the finger off the screen. --script-out writes the session's input as a
// script that mallowby-headless replays. --naive plays as the naive player (a tap a second, never a
// spin) instead of the best play; --rhythm taps every SECONDS of game time wherever the blob is (0:
// never touches), the trap check's player; --reaction follows the tutorial's hints SECONDS late, as a
// newcomer does; --remote-config reads the remote settings from FILE instead of the build setting (a
// file with {"tutorial_on": false} plays the teaching levels without their tutorial). A run whose blob gets no further (0.5 in 8 s of game time)
// while it goes on ends as "Stuck at x ...". --table plays every level both ways and writes the level table
// (assets/levels/README.md) to FILE; --table-check exits 1 unless FILE holds that table. The game's log shows warnings and errors only unless
// --verbose; --trace prints each jump, spin, landing and size change with the player's position.
// Exits 1 when a level does not end in Success or the session cannot go on as a player would.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/common/AppSetup.h"
#include "engine/core/Log.h"
#include "game/core/LevelManager.h"
#include "tools/levelbot/BotSession.h"
#include "tools/levelbot/LevelTable.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: mallowby-levelbot [--level N] [--max-seconds S] [--data-dir DIR] [--verbose] [--trace] [--idle] "
    "[--screenshots DIR] [--script-out FILE] [--naive] [--rhythm SECONDS] [--reaction SECONDS] "
    "[--remote-config FILE]\n"
    "       mallowby-levelbot --table FILE|- | --table-check FILE\n";

struct Options {
  int only = -1;
  float maxSeconds = 60;
  std::string dataDir;
  std::string remoteConfig;  // --remote-config: the remote settings' file
  bool verbose = false;
  bool trace = false;
  bool idle = false;
  bool naive = false;
  float rhythm = -1;       // --rhythm: the rhythm player's period (0: never touches)
  float reaction = 0;      // --reaction: real seconds between a hint and the touch it asks for
  std::string table;       // --table: where to write it ("-": stdout)
  std::string tableCheck;  // --table-check: the file that must hold it
  std::string shots;
  std::string scriptOut;
};

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool value = i + 1 < argc;
    if (a == "--level" && value)
      o.only = std::atoi(argv[++i]);
    else if (a == "--max-seconds" && value)
      o.maxSeconds = static_cast<float>(std::atof(argv[++i]));
    else if (a == "--data-dir" && value)
      o.dataDir = argv[++i];
    else if (a == "--remote-config" && value)
      o.remoteConfig = argv[++i];
    else if (a == "--screenshots" && value)
      o.shots = argv[++i];
    else if (a == "--script-out" && value)
      o.scriptOut = argv[++i];
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--trace")
      o.trace = true;
    else if (a == "--idle")
      o.idle = true;
    else if (a == "--naive")
      o.naive = true;
    else if (a == "--rhythm" && value) {
      char* end = nullptr;
      o.rhythm = std::strtof(argv[++i], &end);
      if (!end || *end || o.rhythm < 0) return false;
    } else if (a == "--reaction" && value) {
      char* end = nullptr;
      o.reaction = std::strtof(argv[++i], &end);
      if (!end || *end || o.reaction < 0) return false;
    }
    else if (a == "--table" && value)
      o.table = argv[++i];
    else if (a == "--table-check" && value)
      o.tableCheck = argv[++i];
    else
      return false;
  }
  return true;
}

void ScreenshotsFor(mbbot::BotSession& session, const Options& o, int level) {
  if (o.shots.empty()) return;
  const std::string dir = o.shots + "/level" + std::to_string(level);
  fs::create_directories(dir);
  session.SetScreenshotDir(dir);
}

// Plays the session's levels; the number of levels that did not end in Success, or -1 when the
// session could not start.
int PlayLevels(mbbot::BotSession& session, const Options& o) {
  if (!session.BootToMenu()) {
    std::printf("the game did not reach the home screen\n");
    return -1;
  }
  auto* lm = mallowby::LevelManager::Instance();
  const int count = lm ? static_cast<int>(lm->SceneNames().size()) : 0;
  const int first = o.only < 0 ? 0 : o.only;
  const int last = o.only < 0 ? count - 1 : o.only;
  if (first >= count || !session.PickLevel(first)) {
    std::printf("level %d: cannot be loaded\n", first);
    return -1;
  }
  int failures = 0;
  for (int level = first; level <= last; ++level) {
    ScreenshotsFor(session, o, level);
    const mbbot::RunResult r = session.Play(o.maxSeconds, !o.idle);
    std::printf("level %d: %-8s time %.2f s  distance %.1f  stars %d  coins %d  multiplier %d  jumps %d  spins %d\n",
                r.level, mbbot::Verdict(r).c_str(), r.seconds, r.distance, r.stars, r.coins, r.multiplier, r.jumps,
                r.spins);
    const bool won = r.result == mallowby::GameState::Success;
    failures += !won;
    if (level == last) break;
    std::string error;
    if (won && session.Next(error)) continue;
    if (won) {
      std::printf("level %d: %s\n", level, error.c_str());
      ++failures;
    }
    if (!session.PickLevel(level + 1)) {
      std::printf("level %d: cannot be loaded\n", level + 1);
      return failures + 1;
    }
  }
  return failures;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Table(const Options& o) {
  std::string error;
  const std::vector<mbbot::LevelRow> rows = mbbot::PlayLevelTable(MB_BUILD_DIR "/assets", o.maxSeconds, error);
  if (rows.empty()) {
    std::fprintf(stderr, "levelbot: %s\n", error.c_str());
    return 1;
  }
  const std::string table = mbbot::LevelTableMarkdown(rows);
  if (!o.tableCheck.empty()) {
    if (ReadText(o.tableCheck) == table) return 0;
    std::printf("%s is not the level table the levels give now (mallowby-levelbot --table %s writes it):\n%s",
                o.tableCheck.c_str(), o.tableCheck.c_str(), table.c_str());
    return 1;
  }
  if (o.table == "-") {
    std::fputs(table.c_str(), stdout);
    return 0;
  }
  std::ofstream out(o.table, std::ios::binary | std::ios::trunc);
  if (!(out << table) || !out.flush()) {
    std::fprintf(stderr, "levelbot: cannot write %s\n", o.table.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
  }
  if (!o.verbose) mb::Log::SetStderrLevel(mb::LogLevel::Warning);
  const bool ownDir = o.dataDir.empty();
  if (ownDir) o.dataDir = mb::MakeTempDirectory("mallowby-levelbot-");  // a first launch every time
  if (o.dataDir.empty() || !mb::EnsureDirectory(o.dataDir)) {
    std::fprintf(stderr, "levelbot: cannot create the data directory %s\n", o.dataDir.c_str());
    return 2;
  }

  if (!o.table.empty() || !o.tableCheck.empty()) {
    fs::remove_all(o.dataDir);  // each way of playing makes its own
    return Table(o);
  }
  int failures = 0;
  {
    mbbot::BotSession session(MB_BUILD_DIR "/assets", o.dataDir, o.remoteConfig);
    session.SetTrace(o.trace);
    session.SetNaive(o.naive);
    session.SetRhythm(o.rhythm);
    session.SetReaction(o.reaction);
    failures = PlayLevels(session, o);
    if (!o.scriptOut.empty()) {
      std::ofstream out(o.scriptOut);
      out << "# mallowby-levelbot session: replay with mallowby-headless --script " << o.scriptOut << "\n"
          << session.Script();
      if (!out) {
        std::fprintf(stderr, "levelbot: cannot write %s\n", o.scriptOut.c_str());
        failures = failures < 0 ? failures : failures + 1;
      }
    }
  }
  if (ownDir) fs::remove_all(o.dataDir);
  return failures == 0 ? 0 : 1;
}
