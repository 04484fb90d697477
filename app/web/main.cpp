// mallowby for the browser: boots the game from "Boot" on the web backend; the browser's animation
// frames drive the loop. The page (index.html) holds the canvas, the loading bar and the message for a
// browser without WebGL 2; the assets are preloaded into the virtual file system at /assets, and the data
// directory /data is kept in IndexedDB (storage-pre.js reads it in before main runs).
// For tests, the page's address may name the remote settings and the analytics collector on this
// machine: index.html?remote-config=URL&analytics-collector=URL (http(s) on 127.0.0.1, localhost or
// [::1] only: a link from elsewhere must not point a player's game at another server).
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
#include "game/base/GameState.h"
#include "game/core/GameSession.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/services/LogManager.h"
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

// A parameter of the page's address, or "" (a malloc'ed string the caller frees).
EM_JS(char*, PageParameter, (const char* name), {
  var v = new URLSearchParams(location.search).get(UTF8ToString(name)) || "";
  var n = lengthBytesUTF8(v) + 1;
  var p = _malloc(n);
  stringToUTF8(v, p, n);
  return p;
});

// Whether `url` is http(s) to this machine: the host of its authority, with no user part (which
// would make what follows "@" the host).
bool IsLoopbackHttp(const std::string& url) {
  size_t at = 0;
  if (url.rfind("http://", 0) == 0) {
    at = 7;
  } else if (url.rfind("https://", 0) == 0) {
    at = 8;
  } else {
    return false;
  }
  const std::string authority = url.substr(at, url.find_first_of("/?#", at) - at);
  if (authority.find('@') != std::string::npos) return false;
  std::string host = authority;
  if (!host.empty() && host[0] == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

// A test address from the page's address: "" when absent, or (logged) when it leaves this machine.
std::string PageTestAddress(const char* name) {
  char* raw = PageParameter(name);
  std::string value = raw;
  free(raw);
  if (!value.empty() && !IsLoopbackHttp(value)) {
    mb::Log::Warning(std::string("[App] The page's ") + name +
                     " address is ignored: only http(s) to 127.0.0.1, localhost or [::1] is taken");
    value.clear();
  }
  return value;
}

// Hooks on window.Module for the page's tests: mbProgress() and mbScreens() (mb_web_progress and
// mb_web_screens as values), mbRun() (mb_web_run as an object), mbPlayLevel(i) (mb_web_play_level),
// and mbDataFiles() and mbReadData(name): the data directory's file names and one file's bytes, as
// they would lie in a native game's data directory.
EM_JS(void, InstallTestHooks, (), {
  Module.mbProgress = function() { return JSON.parse(UTF8ToString(_mb_web_progress())); };
  Module.mbScreens = function() { var t = UTF8ToString(_mb_web_screens()); return t ? t.split(",") : []; };
  Module.mbRun = function() { return JSON.parse(UTF8ToString(_mb_web_run())); };
  Module.mbPlayLevel = function(level) { return _mb_web_play_level(level) !== 0; };
  Module.mbDataFiles = function() {
    return FS.readdir("/data").filter(function(n) { return n !== "." && n !== ".."; });
  };
  Module.mbReadData = function(name) { return Array.from(FS.readFile("/data/" + name)); };
});

std::string gProgress;
std::string gScreens;
std::string gRun;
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

// For the page's tests: the play state, the current level, the level list and the player's x on the
// course, as JSON text ({"state", "level", "levels", "playerX"}; playerX -1e9 without a player).
extern "C" EMSCRIPTEN_KEEPALIVE const char* mb_web_run() {
  auto* play = mallowby::PlayManager::Instance();
  auto* levels = mallowby::LevelManager::Instance();
  auto* stage = mallowby::StageManager::Instance();
  auto* player = stage ? stage->GetPlayerController() : nullptr;
  gRun = std::string("{\"state\":\"") + (play ? mallowby::GameStateName(play->CurrentGameState()) : "") +
         "\",\"level\":" + std::to_string(levels ? levels->CurrentLevel() : -1) + ",\"levels\":[";
  if (levels)
    for (size_t i = 0; i < levels->SceneNames().size(); ++i)
      gRun += (i ? ",\"" : "\"") + levels->SceneNames()[i] + "\"";
  gRun += "],\"playerX\":" + std::to_string(player ? player->GetTransform().Position().x : -1e9f) + "}";
  return gRun.c_str();
}

// For the page's tests: loads level `level` (an index into the level list) to be played next, from
// the home screen, as the level bot does natively; 0 when there is no such level.
extern "C" EMSCRIPTEN_KEEPALIVE int mb_web_play_level(int level) {
  auto* play = mallowby::PlayManager::Instance();
  auto* levels = mallowby::LevelManager::Instance();
  if (!play || !levels || level < 0 || static_cast<size_t>(level) >= levels->SceneNames().size()) return 0;
  play->Loading();
  levels->LoadLevel(level);
  return 1;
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
  options.remoteConfigOverride = PageTestAddress("remote-config");
  if (std::string collector = PageTestAddress("analytics-collector"); !collector.empty()) {
    mallowby::LogManager::SetClientOptionsForTesting(
        [collector](mallowby::AnalyticsClientOptions& o) { o.collectorUrl = collector; });
  }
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
