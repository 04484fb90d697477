#include "app/headless/HeadlessRunner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/common/AppSetup.h"
#include "app/common/ArgReader.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameSession.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/services/ServicesManager.h"
#include "game/platform/BackgroundWork.h"
#include "game/platform/TestAdNetwork.h"
#include "game/ui/UIController.h"

namespace mb {

const char* RunnerUsage() {
  return "usage: mallowby-headless [options]\n"
         "  --scene NAME        scene to boot (default Boot, the game)\n"
         "  --remote-config FILE_OR_URL   remote settings from here instead of the build setting\n"
         "  --frames N          frames to run (default: the script's length + 60, or 600)\n"
         "  --script FILE       scripted input (see the README)\n"
         "  --data-dir DIR      persistent data directory (default: a fresh temporary one)\n"
         "  --assets DIR        asset root\n"
         "  --seed N            seed of the world's random generator (default 1)\n"
         "  --step SECONDS      fixed time step (default 1/60)\n"
         "  --until-log TEXT    stop after the frame that logs a line containing TEXT\n"
         "  --summary FILE|-    write a JSON summary (\"-\" for stdout)\n"
         "  --quiet             only errors on stderr\n"
         "  --keep-data         keep the temporary data directory (it is removed at exit otherwise)\n"
         "  --screen WxH        screen size in pixels (default 1080x1920)\n"
         "  --screenshot FILE   render offscreen to a PNG at the last frame (or --screenshot-frame N)\n"
         "  --screenshot-frame N, --screenshot-size WxH (default 540x960)\n"
         "  --ad-latency SECONDS, --ad-fill RATE   the test ad network's load latency and fill rate (0..1)\n";
}

bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& o, std::string& error, bool& help) {
  help = false;
  ArgReader args(argc, argv);
  while (args.Next()) {
    bool ok = true;
    if (args.Is("--help") || args.Is("-h")) {
      help = true;
    } else if (args.Is("--scene")) {
      ok = args.Value(o.scene);
    } else if (args.Is("--remote-config")) {
      ok = args.Value(o.remoteConfig);
    } else if (args.Is("--frames")) {
      ok = args.Count(o.frames);
    } else if (args.Is("--script")) {
      ok = args.Value(o.scriptFile);
    } else if (args.Is("--data-dir")) {
      ok = args.Value(o.dataDirectory);
    } else if (args.Is("--assets")) {
      ok = args.Value(o.assetDirectory);
    } else if (args.Is("--seed")) {
      ok = args.Count(o.seed);
    } else if (args.Is("--step")) {
      ok = args.Float(o.step) && ((o.step > 0 && o.step <= 1) || args.Fail("must be in (0, 1]"));
    } else if (args.Is("--until-log")) {
      ok = args.Value(o.untilLog);
    } else if (args.Is("--summary")) {
      ok = args.Value(o.summaryFile);
    } else if (args.Is("--screen")) {
      ok = args.Size(o.screenWidth, o.screenHeight, 16, 8192);
    } else if (args.Is("--screenshot-size")) {
      ok = args.Size(o.screenshotWidth, o.screenshotHeight, 16, 8192);
    } else if (args.Is("--screenshot")) {
      ok = args.Value(o.screenshotFile);
    } else if (args.Is("--screenshot-frame")) {
      ok = args.Count(o.screenshotFrame);
    } else if (args.Is("--ad-latency")) {
      ok = args.Float(o.adLatency) && ((o.adLatency >= 0 && o.adLatency <= 60) || args.Fail("must be in [0, 60]"));
    } else if (args.Is("--ad-fill")) {
      ok = args.Float(o.adFill) && ((o.adFill >= 0 && o.adFill <= 1) || args.Fail("must be in [0, 1]"));
    } else if (args.Is("--keep-data")) {
      o.keepData = true;
    } else if (args.Is("--quiet")) {
      o.quiet = true;
    } else {
      ok = args.Fail("unknown option");
    }
    if (!ok) {
      error = args.Error();
      return false;
    }
  }
  return true;
}

namespace {

// Log lines below errors stay off stderr for this run only: the level comes back however it ends.
class QuietStderr {
 public:
  explicit QuietStderr(bool quiet) {
    if (quiet) Log::SetStderrLevel(LogLevel::Error);
  }
  ~QuietStderr() { Log::SetStderrLevel(_level); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  // This initialiser runs before the constructor's body, so it holds the level from before any
  // change.
  LogLevel _level = Log::StderrLevel();
};

// A temporary data directory of our own, removed when the run ends (after the engine has saved into
// it) unless asked to keep it.
struct TemporaryData {
  // Empty means there is nothing to remove.
  std::string dir;
  ~TemporaryData() {
    // The error_code overload keeps a failed deletion from throwing out of the destructor.
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

RunnerResult Failed() {
  RunnerResult result;
  result.exitCode = 2;
  return result;
}

// The script from its file, or from the options' text; false and one log line when it cannot be read
// or parsed.
bool LoadScript(const RunnerOptions& options, InputScript& script) {
  std::string text = options.scriptText;
  if (!options.scriptFile.empty()) {
    std::ifstream in(options.scriptFile);
    if (!in) {
      Log::Error("[Headless] Unable to read script " + options.scriptFile);
      return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  std::string error;
  if (!InputScript::Parse(text, options.step, script, error, {"ad-close", "ad-fill", "sdk-cover", "sdk-close"})) {
    Log::Error("[Headless] Script " + (options.scriptFile.empty() ? std::string("text") : options.scriptFile) + ", " +
               error);
    return false;
  }
  return true;
}

// The data directory the run uses, created if needed; empty (and one log line) when it cannot be.
std::string PrepareDataDirectory(const RunnerOptions& options, TemporaryData& temporary) {
  std::string dataDir = options.dataDirectory;
  if (dataDir.empty()) {
    dataDir = MakeTempDirectory("mallowby-data-");
    // Only a directory made here is handed over for removal; one named by the caller is left
    // alone.
    if (!options.keepData) temporary.dir = dataDir;
  }
  if (dataDir.empty() || !EnsureDirectory(dataDir)) {
    Log::Error("[Headless] Unable to create the data directory " + dataDir);
    return {};
  }
  return dataDir;
}

// The test ad network plays its advertisements to the end by itself: nobody taps their close button.
mallowby::TestAdOverrides AdOverrides(const RunnerOptions& options) {
  mallowby::TestAdOverrides o;
  if (options.adLatency >= 0) o.latencySeconds = options.adLatency;
  if (options.adFill >= 0) o.fillRate = options.adFill;
  o.closesItself = true;
  return o;
}

// The script's own commands of the game: "ad-close" (the showing test ad's close button), "ad-fill
// RATE" (the test network's fill rate from now on), and "sdk-cover" / "sdk-close" (the social SDK's
// own screen over the game, which stops the game's time until it closes).
void HandleScriptCommand(World& world, const ScriptEvent& e) {
  const std::string where = "[Headless] script line " + std::to_string(e.line) + ": ";
  if (e.path == "sdk-cover" || e.path == "sdk-close") {
    if (!e.args.empty()) Log::Error(where + e.path + " takes no arguments");
    auto* services = mallowby::ServicesManager::Instance();
    mallowby::SocialSdk* sdk = services ? services->Sdk() : nullptr;
    if (!sdk) {
      Log::Error(where + e.path + " needs the game's services manager");
      return;
    }
    sdk->SetInterfaceCovering(e.path == "sdk-cover");
    return;
  }
  auto* network = world.Get<mallowby::TestAdNetwork>();
  if (!network) {
    Log::Error(where + e.path + " needs the game's test ad network");
    return;
  }
  if (e.path == "ad-close") {
    if (!e.args.empty()) Log::Error(where + "ad-close takes no arguments");
    network->CloseAd();
    return;
  }
  char* end = nullptr;
  const double rate = e.args.size() == 1 ? std::strtod(e.args[0].c_str(), &end) : -1;
  if (e.args.size() != 1 || *end != '\0' || !(rate >= 0 && rate <= 1)) {
    Log::Error(where + "ad-fill needs a rate in [0, 1]");
    return;
  }
  network->Client()->SetFillRate(rate);
}

void ConfigureWorld(World& world, const RunnerOptions& options, const std::string& dataDir,
                    mallowby::TestAdOverrides& overrides) {
  world.App().dataDirectory = dataDir;
  world.App().screenSize = {static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight)};
  ApplyBuildSettings(world);
  world.GetRandom().Seed(options.seed);
  world.Provide<mallowby::TestAdOverrides>(&overrides);
  world.Scenes().SetBlockingLoads(true);
}

// Scripts press UI elements at their rectangle's centre, and 3D objects where the main camera shows them.
void ResolveObjectPoints(HeadlessBackend& backend, Engine& engine) {
  // The lambda keeps a reference to the engine, so the engine must outlive the backend.
  // RunHeadless ensures this by declaring the backend after it.
  backend.SetScreenPointResolver([&engine](World& w, GameObject& g, Vec2& out) {
    if (engine.Ui().ScreenPointOf(g, out)) return true;
    Camera* cam = Camera::Main(w);
    if (!cam) return false;
    Vec3 s = cam->WorldToScreenPoint(g.GetTransform().Position(), w.App().screenSize);
    out = {s.x, s.y};
    // Only a point with positive depth counts as visible; `out` has been written either way.
    return s.z > 0;
  });
}

// Frames to run when the options do not say: the script's length and one more second, or 600.
uint64_t FrameBudget(const RunnerOptions& options, const InputScript& script) {
  if (options.frames) return options.frames;
  // A script ending at frame 120 gets 180 frames. The extra 60 make one second at the default
  // step, but two at a step of 1/30.
  return script.events.empty() ? 600 : script.endFrame + 60;
}

// The game session, the test's hook, then the first scene; false and one log line for an unknown scene.
bool BootGame(World& world, const RunnerOptions& options, const RunnerHooks& hooks,
              std::optional<mallowby::GameSession>& session) {
  mallowby::GameOptions game;
  game.remoteConfigOverride = options.remoteConfig;
  // Built inside the caller's optional, so the session outlives this function and can end after
  // the engine.
  session.emplace(world, game);
  // The hook runs once the session exists but before the scene is requested, so it can still
  // prepare the world.
  if (hooks.onWorldReady) hooks.onWorldReady(world);
  if (!world.Scenes().LoadSceneAsync(options.scene, LoadSceneMode::Single)) {
    Log::Error("[Headless] Unknown scene \"" + options.scene + "\"");
    return false;
  }
  return true;
}

// Steps the world until the budget runs out, the script quits, the awaited log line appears or the
// hook says stop; counts frames into `result`. True when the screenshot was taken.
bool RunFrames(World& world, HeadlessBackend& backend, uint64_t frames, const RunnerOptions& options,
               const RunnerHooks& hooks, const MemorySink& memory, RunnerResult& result) {
  bool screenshotTaken = false;
  for (uint64_t f = 0; f < frames; ++f) {
    if (!backend.BeginFrame(world)) {
      result.quit = true;
      break;
    }
    world.Step(backend.FrameDelta());
    mallowby::PumpBackgroundWork();  // the services' work in a single-threaded build; nothing otherwise
    backend.EndFrame(world);
    ++result.frames;
    bool last = result.frames == frames;
    if (!options.screenshotFile.empty() && !screenshotTaken &&
        (options.screenshotFrame ? result.frames == options.screenshotFrame : last)) {
      screenshotTaken = RenderOffscreenPng(world, options.screenshotWidth, options.screenshotHeight, options.screenshotFile);
      if (!screenshotTaken) Log::Error("[Headless] No screenshot: offscreen rendering is not available");
    }
    if (!options.untilLog.empty() && memory.Contains(options.untilLog)) {
      result.untilReached = true;
      break;
    }
    if (hooks.afterFrame && hooks.afterFrame(world)) break;
  }
  return screenshotTaken;
}

void CollectShownScreens(const GameObject& g, std::vector<std::string>& out) {
  if (!g.ActiveInHierarchy()) return;
  if (const auto* canvas = g.GetComponent<Canvas>(); canvas && canvas->Enabled())
    if (const auto* screen = g.GetComponent<mallowby::UIController>()) out.push_back(screen->TypeName());
  for (const Transform* child : g.GetTransform().Children()) CollectShownScreens(child->GetGameObject(), out);
}

// The game's part of the summary: the last published play state's name, the screens shown and the
// current level index; null (and no screens) for what a scene without the game does not have.
void AddGameSummary(const World& world, nlohmann::json& summary) {
  const auto* play = mallowby::PlayManager::Instance();
  summary["state"] = play && play->HasPublished() ? nlohmann::json(mallowby::GameStateName(play->CurrentGameState()))
                                                  : nlohmann::json(nullptr);
  summary["screens"] = ShownScreens(world);
  const auto* levels = mallowby::LevelManager::Instance();
  summary["level"] = levels ? nlohmann::json(levels->CurrentLevel()) : nlohmann::json(nullptr);
  nlohmann::json reminders = nlohmann::json::array();
  if (auto* services = mallowby::ServicesManager::Instance(); services && services->Notifications())
    for (const auto& n : services->Notifications()->Pending())
      reminders.push_back({{"title", n.title}, {"body", n.text}, {"fireTime", n.fireTime}, {"channel", n.channel}});
  summary["reminders"] = reminders;
}

std::string SummaryJson(Engine& engine, const RunnerOptions& options, const RunnerHooks& hooks,
                        const RunnerResult& result, const std::string& dataDir, bool screenshotTaken) {
  World& world = engine.GetWorld();
  nlohmann::json summary = {
      {"frames", result.frames},     {"time", world.GetTime().time}, {"errors", result.errors},
      {"warnings", result.warnings}, {"quit", result.quit},          {"dataDirectory", dataDir},
  };
  if (!options.untilLog.empty()) summary["untilReached"] = result.untilReached;
  if (!options.screenshotFile.empty()) summary["screenshot"] = screenshotTaken ? nlohmann::json(options.screenshotFile) : nlohmann::json(false);
  nlohmann::json played = nlohmann::json::array();
  if (const RecordingAudioDevice* rec = engine.Audio().Recording())
    for (const auto& p : rec->History()) played.push_back(p.clip);
  summary["sounds"] = played;
  nlohmann::json scenes = nlohmann::json::array();
  for (const auto& s : world.LoadedScenes()) scenes.push_back(s->Name());
  summary["scenes"] = scenes;
  AddGameSummary(world, summary);
  if (hooks.extraSummary) {
    std::vector<std::pair<std::string, std::string>> extra;
    hooks.extraSummary(world, extra);
    for (auto& [k, v] : extra) summary[k] = nlohmann::json::parse(v, nullptr, false);
  }
  return summary.dump(2);
}

// "-" is stdout; an empty name writes nothing.
void WriteSummary(const std::string& file, const std::string& json) {
  if (file == "-") {
    std::cout << json << "\n";
  } else if (!file.empty()) {
    std::ofstream out(file);
    out << json << "\n";
  }
}

}  // namespace

std::vector<std::string> ShownScreens(const World& world) {
  std::vector<GameObject*> roots;
  world.RootObjects(roots);
  std::vector<std::string> names;
  for (const GameObject* root : roots) CollectShownScreens(*root, names);
  std::sort(names.begin(), names.end());
  return names;
}

// The locals below end in reverse order: the engine first, then the game session, then the
// temporary data directory, then the log capture.
RunnerResult RunHeadless(const RunnerOptions& options, const char* argv0, const RunnerHooks& hooks) {
  MemorySink memory;
  ScopedLogSink sinkScope(memory);
  QuietStderr quietStderr(options.quiet);

  InputScript script;
  if (!LoadScript(options, script)) return Failed();
  TemporaryData temporaryData;
  const std::string dataDir = PrepareDataDirectory(options, temporaryData);
  if (dataDir.empty()) return Failed();

  mallowby::TestAdOverrides adOverrides = AdOverrides(options);  // read by the world as it wakes
  std::optional<mallowby::GameSession> session;  // saves what changed since the last save
  Engine engine(EngineOptions{FindAssetDirectory(options.assetDirectory, argv0), nullptr, nullptr});
  World& world = engine.GetWorld();
  ConfigureWorld(world, options, dataDir, adOverrides);
  HeadlessBackend backend(options.step);
  backend.SetCommandHandler(HandleScriptCommand);
  ResolveObjectPoints(backend, engine);
  const uint64_t frames = FrameBudget(options, script);
  backend.SetScript(std::move(script));
  if (!BootGame(world, options, hooks, session)) return Failed();

  RunnerResult result;
  const bool screenshotTaken = RunFrames(world, backend, frames, options, hooks, memory, result);
  if (!result.quit) world.SendApplicationQuit();
  result.errors = memory.Count(LogLevel::Error);
  result.warnings = memory.Count(LogLevel::Warning);
  result.summaryJson = SummaryJson(engine, options, hooks, result, dataDir, screenshotTaken);
  WriteSummary(options.summaryFile, result.summaryJson);
  if (!options.untilLog.empty() && !result.untilReached) result.exitCode = 1;
  return result;
}

}  // namespace mb
