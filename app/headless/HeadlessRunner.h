// The headless runner: boots a scene on the headless backend with a temporary or given data
// directory, feeds scripted input, runs N frames or until a condition, and reports a JSON summary.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace mb {

class World;

struct RunnerOptions {
  std::string scene = "Boot";  // the game; "Demo" and other scenes boot on their own
  std::string remoteConfig;    // development: a file or address instead of the build setting
  uint64_t frames = 0;        // 0: until the script ends plus one second, or 600 without a script
  std::string scriptFile;
  std::string scriptText;     // used when scriptFile is empty
  std::string dataDirectory;  // empty: a fresh temporary directory, removed at the end
  bool keepData = false;      // keep that temporary directory
  std::string assetDirectory;
  std::string untilLog;       // stop after the frame in which a log line contains this
  std::string summaryFile;    // "-" for stdout
  uint64_t seed = 1;
  float step = 1.0f / 60.0f;
  bool quiet = false;         // no log lines on stderr below errors
  int screenWidth = 1080;     // the phone the headless game pretends to be
  int screenHeight = 1920;
  std::string screenshotFile;  // render offscreen to this PNG
  uint64_t screenshotFrame = 0;  // 0: the last frame
  int screenshotWidth = 540;
  int screenshotHeight = 960;
  float adLatency = -1;  // development: the test network's load latency in seconds (< 0: the build setting)
  float adFill = -1;     // development: the test network's fill rate, 0..1 (< 0: the build setting)
};

// Parses the command line; false and `error` on a bad option. `--help` sets `help`.
bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& out, std::string& error, bool& help);
const char* RunnerUsage();

struct RunnerResult {
  int exitCode = 0;
  uint64_t frames = 0;
  size_t errors = 0;
  size_t warnings = 0;
  bool quit = false;
  bool untilReached = false;
  std::string summaryJson;
};

// Hooks for the game and tests: after the world is built (before the first frame) and after every
// frame (return true to stop). `extraSummary` adds members to the summary: (name, JSON text).
struct RunnerHooks {
  std::function<void(World&)> onWorldReady;
  std::function<bool(World&)> afterFrame;
  std::function<void(World&, std::vector<std::pair<std::string, std::string>>&)> extraSummary;
};

RunnerResult RunHeadless(const RunnerOptions& options, const char* argv0, const RunnerHooks& hooks = {});

// The screens a player sees: the class name of every screen (a UIController of the game) whose
// object is active and whose canvas is enabled, sorted by name; the summary's "screens".
std::vector<std::string> ShownScreens(const World& world);

}  // namespace mb
