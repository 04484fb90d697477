#include "game/persistence/RemoteSettings.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace mallowby {

namespace {
std::unique_ptr<RemoteConfigClient>& Slot() {
  static std::unique_ptr<RemoteConfigClient> client;
  return client;
}
}  // namespace

RemoteConfigClient& RemoteSettings::Client() {
  auto& c = Slot();
  if (!c) c = std::make_unique<RemoteConfigClient>();
  return *c;
}

void RemoteSettings::Reset() { Slot().reset(); }

std::vector<std::string> RemoteSettings::SceneNames(const std::function<bool(const std::string&)>& isScene,
                                                    const std::vector<std::string>& builtIn) {
  std::string text = Client().GetJson("scene_names", "{}");
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    mb::Log::Warning("[RemoteConfig] \"scene_names\" is not a JSON object; using the built-in levels");
    return builtIn;
  }
  auto it = j.find("sceneNames");
  if (it == j.end() || !it->is_array() || it->empty()) return builtIn;
  std::vector<std::string> names;
  for (const auto& e : *it) {
    if (!e.is_string()) {
      mb::Log::Warning("[RemoteConfig] Skipping a level entry that is not a name: " + e.dump());
      continue;
    }
    std::string name = e.get<std::string>();
    if (!isScene(name)) {
      mb::Log::Warning("[RemoteConfig] Skipping \"" + name + "\": not a level scene of this game");
      continue;
    }
    names.push_back(std::move(name));
  }
  if (names.empty()) {
    mb::Log::Warning("[RemoteConfig] No usable level in \"scene_names\"; using the built-in levels");
    return builtIn;
  }
  return names;
}

}  // namespace mallowby
