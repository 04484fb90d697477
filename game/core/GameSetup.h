// What an entry point does once it has built mb::Engine and set AppInfo.dataDirectory: reads the
// build settings (<assets>/settings/build.json), configures the save store and the remote-settings
// fetch, and starts a fresh game session (a new save store and a new remote client).
//
// Missing or bad settings give one log line and safe defaults: without a usable cipher key or data
// directory the save store keeps its values in memory only; without an address no fetch is made and
// the built-in remote defaults apply.
#pragma once

#include <string>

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

class GameSetup {
 public:
  static void Apply(mb::World& world, const GameOptions& options = {});
  // The fetch options of this session (read by the boot scene's remote settings).
  static const RemoteConfigOptions& RemoteOptions();
  // The cache of the last fresh remote settings, in the data directory.
  static constexpr const char* kRemoteCacheFile = "remote-settings.cache.json";
};

}  // namespace mallowby
