// mallowby: the game in a native window. Boots the game from "Boot" (or another scene when told) on the SDL
// backend and runs the frame loop on the main thread until the window closes or --frames run out.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/common/AppSetup.h"
#include "app/common/ArgReader.h"
#include "app/headless/HeadlessRunner.h"
#include "app/native/LibnotifyNotifier.h"
#include "engine/Engine.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlExternalLinks.h"
#include "engine/backend/sdl/SdlHaptics.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/core/GameSession.h"
#include "game/core/PlayManager.h"
#include "game/platform/TestAdNetwork.h"

namespace {

constexpr int ExitBadUsage = 2;
constexpr int ExitNoDisplay = 3;
// The longest the game's boot runs undrawn (see BootStillUndrawn).
constexpr auto kUndrawnBootLimit = std::chrono::milliseconds(200);

struct NativeOptions {
  std::string scene = "Boot";
  std::string remoteConfig;
  std::string dataDirectory;  // empty: the platform's per-user directory
  std::string assetDirectory;
  uint64_t frames = 0;        // drawn frames; 0: until the window closes
  std::string screenshot;     // written at the last frame (needs --frames)
  std::string frameLog;       // one line per presented frame ("-": stderr)
  bool fullscreen = false;
  int windowWidth = 540;      // window units
  int windowHeight = 960;
  float adLatency = -1;  // development: the test ad network's latency and fill rate (< 0: the build setting)
  float adFill = -1;
};

const char* Usage() {
  return "usage: mallowby [options]\n"
         "  --scene NAME        scene to boot (default Boot, the game; Demo shows the engine)\n"
         "  --remote-config FILE_OR_URL   remote settings from here instead of the build setting\n"
         "  --data-dir DIR      persistent data directory (default: the per-user application directory)\n"
         "  --assets DIR        asset root\n"
         "  --frames N          quit after N drawn frames\n"
         "  --screenshot FILE   save the game view of the last frame as a PNG (with --frames)\n"
         "  --frame-log FILE    one line per presented frame: its time since the process started\n"
         "                      ($MALLOWBY_EXEC_NS, the launcher's CLOCK_REALTIME in ns, when set),\n"
         "                      what it shows and the share of lit pixels (\"-\": stderr)\n"
         "  --window WxH        window size (default 540x960; the game keeps 9:16 inside it)\n"
         "  --fullscreen        start in desktop full screen (F11 toggles, F12 saves a screenshot)\n"
         "  --ad-latency SECONDS, --ad-fill RATE   the test ad network's load latency and fill rate (0..1)\n";
}

bool Parse(int argc, char** argv, NativeOptions& o, std::string& error, bool& help) {
  help = false;
  mb::ArgReader args(argc, argv);
  while (args.Next()) {
    bool ok = true;
    if (args.Is("--help") || args.Is("-h")) {
      help = true;
    } else if (args.Is("--scene")) {
      ok = args.Value(o.scene);
    } else if (args.Is("--remote-config")) {
      ok = args.Value(o.remoteConfig);
    } else if (args.Is("--data-dir")) {
      ok = args.Value(o.dataDirectory);
    } else if (args.Is("--assets")) {
      ok = args.Value(o.assetDirectory);
    } else if (args.Is("--screenshot")) {
      ok = args.Value(o.screenshot);
    } else if (args.Is("--frame-log")) {
      ok = args.Value(o.frameLog);
    } else if (args.Is("--window")) {
      ok = args.Size(o.windowWidth, o.windowHeight, 1, 16384);
    } else if (args.Is("--ad-latency")) {
      ok = args.Float(o.adLatency) && ((o.adLatency >= 0 && o.adLatency <= 60) || args.Fail("must be in [0, 60]"));
    } else if (args.Is("--ad-fill")) {
      ok = args.Float(o.adFill) && ((o.adFill >= 0 && o.adFill <= 1) || args.Fail("must be in [0, 1]"));
    } else if (args.Is("--fullscreen")) {
      o.fullscreen = true;
    } else if (args.Is("--frames")) {
      ok = args.Count(o.frames) && (o.frames > 0 || args.Fail("must be at least 1"));
    } else {
      ok = args.Fail("unknown option");
    }
    if (!ok) {
      error = args.Error();
      return false;
    }
  }
  if (!o.screenshot.empty() && o.frames == 0) {
    error = "--screenshot needs --frames (the frame it is taken at)";
    return false;
  }
  return true;
}

// Start-up measurement: each presented frame with its time since the process started and what it
// showed. What the game shows comes from its screens; whether the picture is black comes from the
// pixels themselves.
class FrameLog {
 public:
  bool Open(const std::string& path) {
    if (path == "-") {
      _out = &std::cerr;
      return true;
    }
    _file.open(path, std::ios::trunc);
    _out = &_file;
    return _file.good();
  }
  bool IsOpen() const { return _out != nullptr; }

  // The `frame`th drawn frame: `litShare` of its pixels, `presented` when its swap returned.
  void Frame(uint64_t frame, const mb::World& world, float litShare, std::chrono::steady_clock::time_point presented) {
    const std::vector<std::string> screens = mb::ShownScreens(world);
    auto shown = [&screens](const char* name) {
      return std::find(screens.begin(), screens.end(), name) != screens.end();
    };
    // The boot screen and the loading overlay are opaque and cover the whole view.
    const char* shows = litShare < 0.02f                                               ? "black"
                        : shown("UIBootingController") || shown("UILoadingController") ? "loading"
                        : shown("UIStartController")                                   ? "home"
                                                                                       : "scene";
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(4);
    line << "frame " << frame << " t " << SecondsSinceStart(presented) << " shows " << shows << " lit " << litShare
         << " screens";
    for (const std::string& s : screens) line << ' ' << s;
    *_out << line.str() << '\n';
    _out->flush();
  }

 private:
  // The launcher's clock reading just before it started us, if it passed one; else the kernel's
  // start time of this process (in clock ticks, so to about 10 ms).
  double SecondsSinceStart(std::chrono::steady_clock::time_point at) const {
    const double sinceAt = std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
    if (const char* env = std::getenv("MALLOWBY_EXEC_NS"); env && *env) {
      timespec real{};
      clock_gettime(CLOCK_REALTIME, &real);
      const double now = static_cast<double>(real.tv_sec) + static_cast<double>(real.tv_nsec) * 1e-9;
      return now - std::strtod(env, nullptr) * 1e-9 - sinceAt;
    }
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, counted after the command name in parentheses (field 2), which may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
    return now - std::strtod(field.c_str(), nullptr) / static_cast<double>(sysconf(_SC_CLK_TCK)) - sinceAt;
  }

  std::ofstream _file;
  std::ostream* _out = nullptr;
};

// The game's boot chain (boot screen, remote settings, "Manager", the first level) runs its frames
// undrawn until the first play state is published, for at most kUndrawnBootLimit. The GL driver
// spends its first frames compiling and uploading; drawn at once, those frames hold up every load of
// the chain, while undrawn they overlap the home screen's show delay, under the boot screen, which
// covers the game until the home screen is up.
bool BootStillUndrawn(const NativeOptions& options, std::chrono::steady_clock::time_point loopStart) {
  if (options.scene != "Boot") return false;
  if (std::chrono::steady_clock::now() - loopStart >= kUndrawnBootLimit) return false;
  const mallowby::PlayManager* play = mallowby::PlayManager::Instance();
  return !play || !play->HasPublished();
}

}  // namespace

int main(int argc, char** argv) {
  NativeOptions options;
  std::string error;
  bool help = false;
  if (!Parse(argc, argv, options, error, help)) {
    std::cerr << error << "\n" << Usage();
    return ExitBadUsage;
  }
  if (help) {
    std::cout << Usage();
    return 0;
  }

  // The game session outlives the engine: the world's objects may still save through it as they go.
  // The player closes the test ads; read as the world wakes.
  mallowby::TestAdOverrides adOverrides;
  adOverrides.closesItself = false;
  adOverrides.realTime = true;
  if (options.adLatency >= 0) adOverrides.latencySeconds = options.adLatency;
  if (options.adFill >= 0) adOverrides.fillRate = options.adFill;
  std::optional<mallowby::GameSession> session;
  // Outlives the world that reaches it.
  std::optional<mbapp::LibnotifyNotifier> notifier;
  // The engine before the window: the backend (and its renderer) goes first at exit, while the world
  // it draws still exists; the world's objects then go while the sound device still plays.
  mb::Engine engine(mb::EngineOptions{mb::FindAssetDirectory(options.assetDirectory, argv[0]),
                                      std::make_unique<mb::SdlAudioDevice>(), nullptr});
  mb::World& world = engine.GetWorld();
  engine.SetHaptics(std::make_unique<mb::SdlHaptics>(world));
  engine.SetExternalLinks(std::make_unique<mb::SdlExternalLinks>());
  mb::ApplyBuildSettings(world);
  // The boot scene and "Manager" after it are read and parsed (the registry keeps them) while the
  // window and its GL context are made. Errors are the real loads' to report.
  std::future<void> prefetch = std::async(std::launch::async, [&world, scene = options.scene] {
    std::string ignored;
    world.Assets().LoadScene(scene, ignored);
    if (scene == "Boot") world.Assets().LoadScene("Manager", ignored);
  });
  notifier.emplace(world.App().product);
  world.Provide<mallowby::DesktopNotifier>(&*notifier);
  world.Provide<mallowby::TestAdOverrides>(&adOverrides);
  mb::SdlBackend backend;
  mb::SdlBackendOptions backendOptions;
  backendOptions.window.title = world.App().product;
  backendOptions.window.fullscreen = options.fullscreen;
  backendOptions.window.width = options.windowWidth;
  backendOptions.window.height = options.windowHeight;
  if (!backend.Open(world, backendOptions, error)) {
    std::cerr << "mallowby: cannot open a window: " << error << "\n";
    return ExitNoDisplay;
  }

  // After the window: a machine without a display gets no directory made for nothing.
  std::string dataDir = options.dataDirectory;
  if (dataDir.empty()) dataDir = mb::PlatformDataDirectory(world.App().company, world.App().product);
  if (dataDir.empty() || !mb::EnsureDirectory(dataDir)) {
    std::cerr << "mallowby: unable to create the data directory \"" << dataDir << "\"\n";
    return ExitBadUsage;
  }
  world.App().dataDirectory = dataDir;
  mallowby::GameOptions game;
  game.remoteConfigOverride = options.remoteConfig;
  session.emplace(world, game);

  if (!world.Scenes().LoadSceneAsync(options.scene, mb::LoadSceneMode::Single)) {
    mb::Log::Error("[App] Unknown scene \"" + options.scene + "\"");
    return ExitBadUsage;
  }

  FrameLog frameLog;
  if (!options.frameLog.empty() && !frameLog.Open(options.frameLog)) {
    std::cerr << "mallowby: cannot write the frame log \"" << options.frameLog << "\"\n";
    return ExitBadUsage;
  }

  int exitCode = 0;
  const auto loopStart = std::chrono::steady_clock::now();
  bool bootDrawn = false;
  uint64_t drawn = 0;  // --frames counts drawn frames: the boot's undrawn ones come on top
  while (options.frames == 0 || drawn < options.frames) {
    if (!backend.BeginFrame(world)) break;
    if (!bootDrawn) {
      bootDrawn = !BootStillUndrawn(options, loopStart);
      backend.SetPresenting(bootDrawn);
    }
    world.Step(backend.FrameDelta());
    if (bootDrawn) ++drawn;
    if (bootDrawn && drawn == options.frames && !options.screenshot.empty() &&
        !backend.SaveScreenshot(options.screenshot))
      exitCode = 1;
    const bool logged = frameLog.IsOpen() && bootDrawn;
    const float lit = logged ? backend.LitShare(9, 16) : 0;
    backend.EndFrame(world);
    if (logged) frameLog.Frame(drawn, world, lit, backend.LastPresent());
  }
  if (!backend.QuitRequested()) world.SendApplicationQuit();
  return exitCode;
}
