// The process-wide remote settings: one client whose values every part of the game reads by key with
// a call-site default, plus the checks on values that name things of ours.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/platform/RemoteConfigClient.h"

namespace mallowby {

class RemoteSettings {
 public:
  static RemoteConfigClient& Client();
  // Drops the client (tests; a fresh process has none).
  static void Reset();

  // The level scenes of "scene_names" ({"sceneNames":[...]}) in play order. A remote string names
  // scenes to open, so a name is kept only if `isScene` knows it as one of the game's own scenes;
  // others are logged and skipped. No usable name: `builtIn`.
  static std::vector<std::string> SceneNames(const std::function<bool(const std::string&)>& isScene,
                                             const std::vector<std::string>& builtIn);
};

}  // namespace mallowby
