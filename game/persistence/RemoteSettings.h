// The game's remote settings: the game session's one client, whose values every part of the game reads
// by key with a call-site default, the catalogue of those keys, and the checks on values that name
// things of ours.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/platform/RemoteConfigClient.h"

namespace mb {
class AssetRegistry;
}

namespace mallowby {

class RemoteSettings {
 public:
  using SceneCheck = std::function<bool(const std::string&)>;

  // The client of the current game session (game/persistence/SessionStores.h).
  static RemoteConfigClient& Client();

  // Every remote key the game reads, with the type its reads take; "scene_names" counts only when
  // it names at least one scene that `isScene` knows.
  static std::vector<RemoteKey> Catalogue(const SceneCheck& isScene);
  // The game's fetch: `options` with a judge that refuses a document holding no usable value of the
  // catalogue, so that it never replaces a good cache. The level scenes are those of `assets` when the
  // fetch starts (the judge runs on the fetch's thread and may outlive the registry).
  static RemoteConfigOptions WithDocumentCheck(RemoteConfigOptions options, const mb::AssetRegistry& assets);

  // A scene a remote list may name: a scene of `assets`, but never the boot or the manager scene.
  static bool IsLevelScene(const mb::AssetRegistry& assets, const std::string& name);

  // The level scenes of "scene_names" ({"sceneNames":[...]}) in play order. A remote string names
  // scenes to open, so a name is kept only if `isScene` knows it as one of the game's own scenes;
  // others are logged and skipped. No usable name: `builtIn`.
  static std::vector<std::string> SceneNames(const SceneCheck& isScene, const std::vector<std::string>& builtIn);
};

}  // namespace mallowby
