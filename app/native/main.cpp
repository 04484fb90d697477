// mallowby: the game in a native window. Boots the game from "Boot" (or another scene when told) on the SDL
// backend and runs the frame loop on the main thread until the window closes or --frames run out.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "app/common/AppSetup.h"
#include "app/common/ArgReader.h"
#include "app/native/LibnotifyNotifier.h"
#include "engine/Engine.h"
#include "game/core/GameSession.h"
#include "game/platform/TestAdNetwork.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlExternalLinks.h"
#include "engine/backend/sdl/SdlHaptics.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"

namespace {

constexpr int ExitBadUsage = 2;
constexpr int ExitNoDisplay = 3;

struct NativeOptions {
  std::string scene = "Boot";
  std::string remoteConfig;
  std::string dataDirectory;  // empty: the platform's per-user directory
  std::string assetDirectory;
  uint64_t frames = 0;        // 0: until the window closes
  std::string screenshot;     // written at the last frame (needs --frames)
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
         "  --frames N          quit after N frames\n"
         "  --screenshot FILE   save the game view of the last frame as a PNG (with --frames)\n"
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

  int exitCode = 0;
  for (uint64_t frame = 1; options.frames == 0 || frame <= options.frames; ++frame) {
    if (!backend.BeginFrame(world)) break;
    world.Step(backend.FrameDelta());
    if (frame == options.frames && !options.screenshot.empty() && !backend.SaveScreenshot(options.screenshot))
      exitCode = 1;
    backend.EndFrame(world);
  }
  if (!backend.QuitRequested()) world.SendApplicationQuit();
  return exitCode;
}
