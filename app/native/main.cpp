// mallowby: the game in a native window. Boots the game from "Boot" (or another scene when told) on the SDL
// backend and runs the frame loop on the main thread until the window closes or --frames run out.
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>

#include "app/common/AppSetup.h"
#include "engine/Engine.h"
#include "game/core/GameSetup.h"
#include "engine/backend/Backend.h"
#include "engine/backend/sdl/SdlAudioDevice.h"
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
         "  --fullscreen        start in desktop full screen (F11 toggles, F12 saves a screenshot)\n";
}

bool Parse(int argc, char** argv, NativeOptions& o, std::string& error, bool& help) {
  help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    bool ok = true;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--scene") {
      ok = value(o.scene);
    } else if (a == "--remote-config") {
      ok = value(o.remoteConfig);
    } else if (a == "--data-dir") {
      ok = value(o.dataDirectory);
    } else if (a == "--assets") {
      ok = value(o.assetDirectory);
    } else if (a == "--screenshot") {
      ok = value(o.screenshot);
    } else if (a == "--window") {
      std::string v;
      ok = value(v);
      if (ok) {
        int w = 0, h = 0;
        char tail = 0;
        ok = std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
        if (ok) {
          o.windowWidth = w;
          o.windowHeight = h;
        } else {
          error = "--window: expected WIDTHxHEIGHT, got \"" + v + "\"";
        }
      }
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--frames") {
      std::string v;
      ok = value(v);
      if (ok) {
        try {
          size_t used = 0;
          o.frames = std::stoull(v, &used);
          ok = used == v.size() && v[0] != '-' && o.frames > 0;
        } catch (...) {
          ok = false;
        }
        if (!ok) error = "--frames: bad number \"" + v + "\"";
      }
    } else {
      error = "unknown option " + a;
      ok = false;
    }
    if (!ok) return false;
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

  // The engine before the window: the backend (and its renderer) goes first at exit, while the world
  // it draws still exists; the world's objects then go while the sound device still plays.
  mb::Engine engine(mb::EngineOptions{mb::FindAssetDirectory(options.assetDirectory, argv[0]),
                                      std::make_unique<mb::SdlAudioDevice>(), nullptr});
  mb::World& world = engine.GetWorld();
  engine.SetHaptics(std::make_unique<mb::SdlHaptics>(world));
  mb::ApplyBuildSettings(world);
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
  mallowby::GameSetup::Apply(world, game);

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
