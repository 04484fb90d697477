// mallowby for the browser: boots the game from "Boot" on the web backend; the browser's animation
// frames drive the loop. The page (index.html) holds the canvas, the loading bar and the message for a
// browser without WebGL 2; the assets are preloaded into the virtual file system at /assets, and the data
// directory /data is kept in IndexedDB (storage-pre.js reads it in before main runs).
// The page's address may name the remote settings: index.html?remote-config=URL.
#include <emscripten/emscripten.h>

#include <memory>
#include <optional>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "app/common/AppSetup.h"
#include "app/headless/HeadlessRunner.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/backend/web/WebAudioDevice.h"
#include "engine/backend/web/WebBackend.h"
#include "engine/backend/web/WebExternalLinks.h"
#include "engine/backend/web/WebHaptics.h"
#include "engine/backend/web/WebPage.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/core/GameSession.h"
#include "game/persistence/SaveData.h"
#include "game/persistence/SessionStores.h"
#include "game/platform/BackgroundWork.h"
#include "game/platform/TestAdNetwork.h"
#include "tools/sfxgen/SoundBank.h"
#include "tools/sfxgen/WavWriter.h"

namespace {

constexpr const char* AssetDirectory = "/assets";
constexpr const char* DataDirectory = "/data";

// Everything the game needs lives as long as the page: main returns into the browser's loop.
struct WebApp {
  mallowby::TestAdOverrides adOverrides;
  std::optional<mallowby::GameSession> session;
  std::unique_ptr<mb::Engine> engine;
  mb::WebBackend backend;
};

// The page address's "remote-config" parameter, or "" (a malloc'ed string the caller frees).
EM_JS(char*, PageRemoteConfig, (), {
  var v = new URLSearchParams(location.search).get("remote-config") || "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// window.Module.mbProgress() for the page's tests: mb_web_progress() as an object.
EM_JS(void, InstallTestHooks, (), {
  Module.mbProgress = function() { return JSON.parse(UTF8ToString(_mb_web_progress())); };
  Module.mbScreens = function() { var t = UTF8ToString(_mb_web_screens()); return t ? t.split(",") : []; };
});

std::string gProgress;
std::string gScreens;
mb::World* gWorld = nullptr;

}  // namespace

// For the page's tests: what the save holds of the player's progress, as JSON text
// ({"coins", "currentLevel", "levels"}); "{}" before the session's stores exist.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mb_web_progress() {
  auto* stores = mallowby::SessionStores::Current();
  if (!stores) return "{}";
  mallowby::SaveDataBase& save = stores->Save();
  const std::string levels = save.GetJsonString("LevelDataList").value_or("null");
  gProgress = "{\"coins\":\"" + save.GetString("OwnedCoin", "") + "\",\"currentLevel\":\"" +
              save.GetString("CurrentLevel", "") + "\",\"levels\":" + levels + "}";
  return gProgress.c_str();
}

// For the page's tests: the screens shown now (their controllers' type names), comma-separated.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mb_web_screens() {
  gScreens.clear();
  if (gWorld)
    for (const std::string& name : mb::ShownScreens(*gWorld)) gScreens += (gScreens.empty() ? "" : ",") + name;
  return gScreens.c_str();
}

int main() {
  auto* app = new WebApp();  // never freed: the page ends the process
  // The player closes the test ads, which run on the real clock.
  app->adOverrides.closesItself = false;
  app->adOverrides.realTime = true;
  app->engine = std::make_unique<mb::Engine>(
      mb::EngineOptions{AssetDirectory, std::make_unique<mb::WebAudioDevice>(), std::make_unique<mb::WebHaptics>()});
  mb::World& world = app->engine->GetWorld();
  gWorld = &world;
  // The sounds are not downloaded: the synthesiser renders them here, as sfxgen writes them natively.
  for (const sfx::Recipe& recipe : sfx::SoundBank()) {
    const std::string wav = sfx::EncodeWav(recipe.render());
    app->engine->Audio().LoadClipFromMemory(recipe.name, reinterpret_cast<const uint8_t*>(wav.data()), wav.size());
  }
  app->engine->SetExternalLinks(std::make_unique<mb::WebExternalLinks>());
  mb::ApplyBuildSettings(world);
  world.Provide<mallowby::TestAdOverrides>(&app->adOverrides);

  std::string error;
  if (!app->backend.Open(world, mb::WebBackendOptions{}, error)) {
    mb::Log::Error("[App] " + error);
    mb::web::ReportStart(false, error);
    return 3;
  }
  if (!mb::EnsureDirectory(DataDirectory)) {
    mb::web::ReportStart(false, "no data directory");
    return 2;
  }
  world.App().dataDirectory = DataDirectory;
  mallowby::GameOptions options;
  char* remote = PageRemoteConfig();
  options.remoteConfigOverride = remote;
  free(remote);
  app->session.emplace(world, std::move(options));
  if (!world.Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single)) {
    mb::web::ReportStart(false, "the Boot scene is missing");
    return 2;
  }
  InstallTestHooks();
  mb::web::ReportStart(true, "");
  // Without threads the game's background clients (analytics, ads) work in slices after each frame.
  app->backend.RunMainLoop(world, [] { mallowby::PumpBackgroundWork(); });
}
