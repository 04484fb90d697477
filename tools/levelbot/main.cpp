// mallowby-levelbot: plays the built-in levels headless in one session and prints each run's result.
//   mallowby-levelbot [--level N] [--max-seconds S] [--data-dir DIR] [--verbose] [--trace] [--idle]
//                     [--screenshots DIR] [--script-out FILE]
// Without --level the session plays every level from the first, going on from each success by the
// success popup's Next button as a player does (a failed run goes on by loading the next level).
// --screenshots saves home, jump, spin and goal PNGs per level under DIR/levelN/. --idle only starts
// each run and then keeps the finger off the screen. --script-out writes the session's input as a
// script that mallowby-headless replays. The game's log shows warnings and errors only unless
// --verbose; --trace prints each jump, spin, landing and size change with the player's position.
// Exits 1 when a level does not end in Success or the session cannot go on as a player would.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/common/AppSetup.h"
#include "engine/core/Log.h"
#include "game/core/LevelManager.h"
#include "tools/levelbot/BotSession.h"

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "usage: mallowby-levelbot [--level N] [--max-seconds S] [--data-dir DIR] [--verbose] [--trace] [--idle] "
    "[--screenshots DIR] [--script-out FILE]\n";

struct Options {
  int only = -1;
  float maxSeconds = 60;
  std::string dataDir;
  bool verbose = false;
  bool trace = false;
  bool idle = false;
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
                r.level, mbbot::ResultName(r.result), r.seconds, r.distance, r.stars, r.coins, r.multiplier, r.jumps,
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

  int failures = 0;
  {
    mbbot::BotSession session(MB_BUILD_DIR "/assets", o.dataDir);
    session.SetTrace(o.trace);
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
