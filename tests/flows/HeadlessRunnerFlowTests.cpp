// The headless runner: a scripted session on the Demo scene, in-process and as the binary.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "app/headless/HeadlessRunner.h"
#include "engine/core/World.h"

namespace {

namespace fs = std::filesystem;

// A data directory of its own per test, removed afterwards.
class TempDir {
 public:
  // The process id keeps test binaries that run at the same time apart, and the static counter
  // does the same for the tests within one process.
  TempDir() {
    static int n = 0;
    _path = fs::temp_directory_path() / ("mb-flow-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
    fs::create_directories(_path);
  }
  ~TempDir() {
    std::error_code ec;
    // The overload with an error code does not throw, so a directory that cannot be removed does
    // not end the test run from a destructor.
    fs::remove_all(_path, ec);
  }
  std::string Str() const { return _path.string(); }

 private:
  fs::path _path;
};

// Counts the application callbacks it receives, so that a test can tell a callback delivered once
// from one that is missing or repeated.
class AppHooks : public mb::Component {
 public:
  int pauses = 0, resumes = 0, quits = 0;
  // The conditional yields the counter itself, not a copy, so the increment lands on the chosen
  // member.
  void OnApplicationPause(bool paused) override { ++(paused ? pauses : resumes); }
  void OnApplicationQuit() override { ++quits; }
};

mb::RunnerOptions Options(const TempDir& dir, std::string script) {
  mb::RunnerOptions o;
  o.scene = "Demo";
  o.scriptText = std::move(script);
  o.dataDirectory = dir.Str();
  o.assetDirectory = MB_BUILD_DIR "/assets";  // the built assets: sounds and the font are generated there
  o.quiet = true;
  return o;
}

TEST(HeadlessRunner, RunsTheDemoSceneThroughAScriptAndSummarisesIt) {
  TempDir dir;
  bool pointerSeen = false;
  mb::RunnerHooks hooks;
  hooks.afterFrame = [&](mb::World& w) {
    // Latched over the frames, since the tap is long released when the run ends.
    pointerSeen = pointerSeen || w.GetInput().PointerDown();
    return false;
  };
  hooks.extraSummary = [](mb::World& w, std::vector<std::pair<std::string, std::string>>& extra) {
    // The value goes into the summary as JSON text: the test reads it back as the boolean true,
    // not as a string.
    extra.emplace_back("blob", w.FindByPath("Blob") ? "true" : "false");
  };
  mb::RunnerResult r = mb::RunHeadless(Options(dir, "tap 100 100\nwait 10\nkey-down space\nkey-up space"), nullptr, hooks);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.frames, 72u);  // the script's 12 frames and one second more
  EXPECT_EQ(r.errors, 0u);
  EXPECT_FALSE(r.quit);
  EXPECT_TRUE(pointerSeen);
  auto summary = nlohmann::json::parse(r.summaryJson);
  EXPECT_EQ(summary["frames"], 72);
  EXPECT_EQ(summary["errors"], 0);
  EXPECT_EQ(summary["quit"], false);
  EXPECT_EQ(summary["scenes"], nlohmann::json::array({"Demo"}));
  EXPECT_EQ(summary["dataDirectory"], dir.Str());
  EXPECT_EQ(summary["blob"], true);
  // A scene without the game: no play state, no screens, no level.
  EXPECT_EQ(summary.at("state"), nullptr);
  EXPECT_EQ(summary.at("screens"), nlohmann::json::array());
  // With at() a missing key throws. On this non-const object [] would insert a null for it, and
  // the comparison would pass.
  EXPECT_EQ(summary.at("level"), nullptr);
  EXPECT_NEAR(summary["time"].get<double>(), 72.0 / 60.0, 1e-4);
}

TEST(HeadlessRunner, DeliversPauseResumeAndQuitToComponents) {
  TempDir dir;
  AppHooks* hooksComponent = nullptr;
  mb::RunnerHooks hooks;
  hooks.onWorldReady = [&](mb::World& w) {
    mb::GameObject* g = w.CreateGameObject("Listener");
    // Keeps a scene load from destroying the listener, which hooksComponent points to until the
    // summary is made.
    w.SurviveSceneLoads(*g);
    hooksComponent = g->AddComponent<AppHooks>();
  };
  // Starting at -1 tells a summary hook that never ran from callbacks that never came. The counts
  // are copied inside the hook because the component belongs to the run's world.
  int pauses = -1, resumes = -1, quits = -1;
  hooks.extraSummary = [&](mb::World&, auto&) {
    pauses = hooksComponent->pauses;
    resumes = hooksComponent->resumes;
    quits = hooksComponent->quits;
  };
  // The waits add up to 3 + 1 + 1 = 5 frames before the quit. The long wait behind it would show
  // in the frame count if the quit did not end the run.
  mb::RunnerResult r = mb::RunHeadless(Options(dir, "wait 3\npause\nwait 1\nresume\nwait 1\nquit\nwait 100"), nullptr, hooks);
  EXPECT_TRUE(r.quit);
  EXPECT_EQ(r.frames, 5u);  // frame 6 begins with the quit
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(quits, 1);  // once, from the script, not again at the end
}

// Exit code 2 stands for a run refused for its input, here an unknown scene or script command; 1
// stands for a run that used up its frames without seeing the awaited log line.
TEST(HeadlessRunner, ReportsBadRunsThroughItsExitCode) {
  TempDir dir;
  mb::RunnerOptions unknown = Options(dir, "");
  unknown.scene = "NoSuchScene";
  EXPECT_EQ(mb::RunHeadless(unknown, nullptr).exitCode, 2);
  EXPECT_EQ(mb::RunHeadless(Options(dir, "wait 1\nfly away"), nullptr).exitCode, 2);
  mb::RunnerOptions until = Options(dir, "");
  until.frames = 5;
  until.untilLog = "a line nobody writes";
  mb::RunnerResult r = mb::RunHeadless(until, nullptr);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.frames, 5u);
  EXPECT_EQ(nlohmann::json::parse(r.summaryJson)["untilReached"], false);
}

TEST(HeadlessRunner, ParsesItsCommandLine) {
  const char* argv[] = {"mallowby-headless", "--scene", "Demo", "--frames", "12", "--seed", "7", "--step", "0.02", "--quiet"};
  mb::RunnerOptions o;
  std::string error;
  bool help = false;
  // The count of 10 includes the program name. The cast only fits the parameter type: the strings
  // are literals, so the parser must not write to them.
  ASSERT_TRUE(mb::ParseRunnerOptions(10, const_cast<char**>(argv), o, error, help)) << error;
  EXPECT_EQ(o.frames, 12u);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_FLOAT_EQ(o.step, 0.02f);
  EXPECT_TRUE(o.quiet);
  // An option without its value, then an unknown option.
  const char* bad[][2] = {{"x", "--frames"}, {"x", "--bogus"}};
  for (auto& args : bad) EXPECT_FALSE(mb::ParseRunnerOptions(2, const_cast<char**>(args), o, error, help));
  // The number must fill the whole argument; a valid start such as 12 is not enough.
  const char* badNumber[] = {"x", "--frames", "12x"};
  EXPECT_FALSE(mb::ParseRunnerOptions(3, const_cast<char**>(badNumber), o, error, help));
  EXPECT_EQ(error, "--frames: bad number \"12x\"");
  const char* badStep[] = {"x", "--step", "0"};
  EXPECT_FALSE(mb::ParseRunnerOptions(3, const_cast<char**>(badStep), o, error, help));
}

// Runs the binary, returning its exit status and standard output.
int RunBinary(const std::string& args, std::string& out) {
  // Standard error is dropped so that the captured output can be parsed as JSON. The shell splits
  // args at spaces.
  std::string cmd = std::string(MB_BUILD_DIR) + "/app/mallowby-headless " + args + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  // Appends to out without clearing it, and reads to the end before closing the pipe.
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  int status = ::pclose(p);
  // A binary ended by a signal gives -1, as a failed popen does, so a crash cannot pass for an
  // expected exit code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// By default the binary boots the game: through "Boot" into the resident scene and the first level.
TEST(HeadlessBinary, BootsTheGameAndWritesItsSummaryToStandardOutput) {
  TempDir dir;
  std::string out;
  ASSERT_EQ(RunBinary("--frames 60 --quiet --data-dir " + dir.Str() + " --summary -", out), 0) << out;
  // Parsing without exceptions gives a discarded value for bad text, so the next check can print
  // the output.
  auto summary = nlohmann::json::parse(out, nullptr, false);
  ASSERT_FALSE(summary.is_discarded()) << out;
  EXPECT_EQ(summary["frames"], 60);
  EXPECT_EQ(summary["errors"], 0);
  auto scenes = summary["scenes"];
  EXPECT_NE(std::find(scenes.begin(), scenes.end(), "Manager"), scenes.end()) << scenes;
  // By frame 60 the boot scene must be unloaded again, while the resident one stays.
  EXPECT_EQ(std::find(scenes.begin(), scenes.end(), "Boot"), scenes.end()) << scenes;
}

TEST(HeadlessBinary, AnswersHelpAndRefusesBadOptions) {
  std::string out;
  EXPECT_EQ(RunBinary("--help", out), 0);
  EXPECT_NE(out.find("usage: mallowby-headless"), std::string::npos);
  // RunBinary appends, so the help text would otherwise stay in front of the next output.
  out.clear();
  EXPECT_EQ(RunBinary("--bogus", out), 2);
}

}  // namespace
