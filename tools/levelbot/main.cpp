// mallowby-levelbot: plays the built-in levels headless and prints each run's result.
//   mallowby-levelbot [--level N] [--max-seconds S] [--data-dir DIR] [--verbose] [--trace] [--idle] [--screenshots DIR]
// --screenshots saves home, jump, spin and goal PNGs per level under DIR/levelN/. --idle only starts each run and then keeps the finger off the screen. The game's log shows warnings and errors only unless --verbose; --trace prints each jump, spin,
// landing and size change with the player's position. Exits 1 when a level does not end in Success.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "game/core/LevelManager.h"
#include "tools/levelbot/BotSession.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  int only = -1;
  float maxSeconds = 60;
  std::string dataDir;
  bool verbose = false;
  bool trace = false;
  bool idle = false;
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--level" && i + 1 < argc) only = std::atoi(argv[++i]);
    else if (a == "--max-seconds" && i + 1 < argc) maxSeconds = static_cast<float>(std::atof(argv[++i]));
    else if (a == "--data-dir" && i + 1 < argc) dataDir = argv[++i];
    else if (a == "--verbose") verbose = true;
    else if (a == "--trace") trace = true;
    else if (a == "--idle") idle = true;
    else if (a == "--screenshots" && i + 1 < argc) shots = argv[++i];
    else {
      std::fprintf(stderr, "usage: mallowby-levelbot [--level N] [--max-seconds S] [--data-dir DIR] [--verbose] [--trace] [--idle] [--screenshots DIR]\n");
      return 2;
    }
  }
  if (!verbose) mb::Log::SetStderrLevel(mb::LogLevel::Warning);
  const bool ownDir = dataDir.empty();
  if (ownDir) dataDir = (fs::temp_directory_path() / "mallowby-levelbot").string();
  fs::create_directories(dataDir);

  int count = 1;
  int failures = 0;
  for (int level = only < 0 ? 0 : only; level < (only < 0 ? count : only + 1); ++level) {
    mbbot::BotSession session(MB_BUILD_DIR "/assets", dataDir);
    session.SetTrace(trace);
    if (!shots.empty()) {
      const std::string dir = shots + "/level" + std::to_string(level);
      fs::create_directories(dir);
      session.SetScreenshotDir(dir);
    }
    if (!session.BootToMenu()) {
      std::printf("level %d: the game did not reach the home screen\n", level);
      return 1;
    }
    if (auto* lm = mallowby::LevelManager::Instance()) count = static_cast<int>(lm->SceneNames().size());
    if (!session.PickLevel(level)) {
      std::printf("level %d: cannot be loaded\n", level);
      ++failures;
      continue;
    }
    const mbbot::RunResult r = session.Play(maxSeconds, !idle);
    std::printf("level %d: %-8s time %.2f s  distance %.1f  stars %d  coins %d  multiplier %d  jumps %d  spins %d\n",
                r.level, mbbot::ResultName(r.result), r.seconds, r.distance, r.stars, r.coins, r.multiplier, r.jumps,
                r.spins);
    failures += r.result != mallowby::GameState::Success;
  }
  if (ownDir) fs::remove_all(dataDir);
  return failures == 0 ? 0 : 1;
}
