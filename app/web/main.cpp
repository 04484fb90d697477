// mallowby for the browser: boots the game from "Boot" on the web backend; the browser's animation
// frames drive the loop. The page (index.html) holds the canvas, the loading bar and the message for a
// browser without WebGL 2; the assets are preloaded into the virtual file system at /assets.
#include <memory>
#include <optional>
#include <string>

#include "app/common/AppSetup.h"
#include "engine/Engine.h"
#include "engine/backend/web/WebAudioDevice.h"
#include "engine/backend/web/WebBackend.h"
#include "engine/backend/web/WebExternalLinks.h"
#include "engine/backend/web/WebHaptics.h"
#include "engine/backend/web/WebPage.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/core/GameSession.h"
#include "game/platform/BackgroundWork.h"
#include "game/platform/TestAdNetwork.h"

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

}  // namespace

int main() {
  auto* app = new WebApp();  // never freed: the page ends the process
  // The player closes the test ads, which run on the real clock.
  app->adOverrides.closesItself = false;
  app->adOverrides.realTime = true;
  app->engine = std::make_unique<mb::Engine>(
      mb::EngineOptions{AssetDirectory, std::make_unique<mb::WebAudioDevice>(), std::make_unique<mb::WebHaptics>()});
  mb::World& world = app->engine->GetWorld();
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
  app->session.emplace(world, mallowby::GameOptions{});
  if (!world.Scenes().LoadSceneAsync("Boot", mb::LoadSceneMode::Single)) {
    mb::web::ReportStart(false, "the Boot scene is missing");
    return 2;
  }
  mb::web::ReportStart(true, "");
  // Without threads the game's background clients (analytics, ads) work in slices after each frame.
  app->backend.RunMainLoop(world, [] { mallowby::PumpBackgroundWork(); });
}
