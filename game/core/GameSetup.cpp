// Build settings into the save store's configuration and the remote-settings fetch's options.
#include "game/core/GameSetup.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/art/GameArt.h"
#include "game/persistence/SessionStores.h"

namespace mallowby {

namespace {
// Turns the build settings file, the world's AppInfo and the start options into the two
// configurations that the session's stores are built from. Read does it in one pass: names and
// version go back into AppInfo first, because the save configuration copies them from there. A
// settings file that fails to load does not stop the pass, and an emptied save directory is the
// signal that keeps the save in memory. RemoteOptions reads from the active session's stores, so
// it needs a session to exist.
bool IsCipherText(const std::string& s) {
  if (s.size() != 16) return false;
  for (unsigned char c : s)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}
}  // namespace

const RemoteConfigOptions& GameSetup::RemoteOptions() { return SessionStores::Active().RemoteOptions(); }

GameSettings GameSetup::Read(mb::World& world, const GameOptions& options) {
  namespace fs = std::filesystem;
  RegisterGameTypes();
  RegisterGameArt(world);
  mb::AppInfo& app = world.App();
  mb::Settings settings;
  std::string error;
  const std::string file = (fs::path(app.assetDirectory) / "settings" / "build.json").string();
  const bool loaded = settings.LoadFile(file, error);
  if (!loaded) mb::Log::Error("[GameSetup] Build settings " + file + ": " + error + "; the save stays in memory");

  app.company = settings.GetString("company", app.company);
  app.product = settings.GetString("product", app.product);
  app.version = settings.GetString("version", app.version);

  SaveDataConfig save;
  save.company = app.company;
  save.product = app.product;
  save.directory = app.dataDirectory;
  save.cipherKey = settings.GetString("cipherKey", "");
  save.cipherIv = settings.GetString("cipherIv", "");
  // Checked only after a successful load, since a failed load has already logged its own error.
  if (loaded && (!IsCipherText(save.cipherKey) || !IsCipherText(save.cipherIv))) {
    mb::Log::Error("[GameSetup] \"cipherKey\" and \"cipherIv\" must be 16 ASCII characters each; the save stays in memory");
  }
  // One 15-character key is enough to clear the directory. Only the save's copy is cleared;
  // app.dataDirectory stays, so the remote cache below still gets its path.
  if (!loaded || !IsCipherText(save.cipherKey) || !IsCipherText(save.cipherIv)) save.directory.clear();
  if (loaded && app.dataDirectory.empty())
    mb::Log::Error("[GameSetup] No data directory is set; the save stays in memory");

  RemoteConfigOptions remote;
  remote.source = options.remoteConfigOverride.empty() ? settings.GetString("remoteConfigUrl", "")
                                                       : options.remoteConfigOverride;
  remote.environmentId = app.developmentBuild ? settings.GetString("remoteConfigEnvironmentDevelopment", "")
                                              : settings.GetString("remoteConfigEnvironmentRelease", "");
  if (!app.dataDirectory.empty()) remote.cacheFile = (fs::path(app.dataDirectory) / kRemoteCacheFile).string();
  return {std::move(save), std::move(remote)};
}

}  // namespace mallowby
