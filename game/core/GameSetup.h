// What a game session is set up with: the build settings (<assets>/settings/build.json) read into the
// world's AppInfo (names, version), the game's component types and art registered, and from both the
// save store's configuration and the remote-settings fetch's options.
//
// Missing or bad settings give one log line and safe defaults: without a usable cipher key or data
// directory the save store keeps its values in memory only; without an address no fetch is made and
// the built-in remote defaults apply.
#pragma once

#include <string>

#include "game/persistence/SaveData.h"
#include "game/platform/RemoteConfigClient.h"

namespace mb {
class World;
}

namespace mallowby {

struct GameOptions {
  // Development: a file path or http(s) address that replaces the build's remote-settings address
  // (--remote-config FILE_OR_URL).
  std::string remoteConfigOverride;
};

// The stores' settings of one session.
struct GameSettings {
  SaveDataConfig save;
  RemoteConfigOptions remote;
};

class GameSetup {
 public:
  // Called once the entry point has built mb::Engine and set AppInfo.dataDirectory (GameSession does).
  static GameSettings Read(mb::World& world, const GameOptions& options = {});
  // The fetch options of the current session (read by the boot scene's remote settings).
  static const RemoteConfigOptions& RemoteOptions();
  // The cache of the last fresh remote settings, in the data directory.
  static constexpr const char* kRemoteCacheFile = "remote-settings.cache.json";
};

}  // namespace mallowby
