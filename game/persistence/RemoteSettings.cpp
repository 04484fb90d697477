#include "game/persistence/RemoteSettings.h"

#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/persistence/SessionStores.h"

namespace mallowby {

namespace {
constexpr const char* kSceneNamesKey = "scene_names";

// The catalogue. The defaults live at the call sites; the table only fixes how each key is read.
struct CatalogueEntry {
  const char* name;
  RemoteValueType type;
};
constexpr CatalogueEntry kCatalogue[] = {
    {kSceneNamesKey, RemoteValueType::Json},  // {"sceneNames":[...]}, or a string holding that object
    {"level_pattern", RemoteValueType::Int},
    {"interstitial_span_sec", RemoteValueType::Int},
    {"interstitial_start_level", RemoteValueType::Int},
    {"interstitial_when_fail", RemoteValueType::Bool},
    {"interstitial_freq", RemoteValueType::Float},
    {"roulette_freq", RemoteValueType::Int},
    {"tutorial_on", RemoteValueType::Bool},
    {"controllable_jumping", RemoteValueType::Bool},
    {"quarter_view_on", RemoteValueType::Int},
    {"bonus_times_before_coins", RemoteValueType::Bool},
    {"test_variant_name", RemoteValueType::String},
    {"localpush_title", RemoteValueType::String},
    {"localpush_body", RemoteValueType::String},
    {"localpush_timer", RemoteValueType::Int},
    {"TestKey", RemoteValueType::String},
};

constexpr int kMaxSceneNamesDepth = 4;  // {"sceneNames":[...]} needs 2

// Outside JSON shown in a log line: enough to recognise it (ASCII, so a cut splits no character).
std::string Clipped(std::string text) {
  constexpr size_t kShown = 80;
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return text;
}

// The names of "scene_names" that `isScene` keeps, in order; `log` reports what is skipped and why.
// Empty when the value is malformed or keeps nothing.
std::vector<std::string> LevelNamesIn(const std::string& text, const RemoteSettings::SceneCheck& isScene, bool log) {
  std::vector<std::string> names;
  // A string value is parsed here on its own, so the document's nesting limit is applied again: deep
  // nesting would exhaust the stack when an entry is printed.
  std::string error;
  if (!RemoteConfigClient::Validate(text, text.size(), kMaxSceneNamesDepth, error)) {
    if (log)
      mb::Log::Warning("[RemoteConfig] \"scene_names\" is not usable (" + error + "); using the built-in levels");
    return names;
  }
  const auto j = nlohmann::json::parse(text, nullptr, false);
  auto it = j.find("sceneNames");
  if (it == j.end() || !it->is_array() || it->empty()) return names;
  for (const auto& e : *it) {
    if (!e.is_string()) {
      if (log)
        mb::Log::Warning("[RemoteConfig] Skipping a level entry that is not a name: " + Clipped(e.dump(-1, ' ', true)));
      continue;
    }
    std::string name = e.get<std::string>();
    if (!isScene(name)) {
      if (log) mb::Log::Warning("[RemoteConfig] Skipping \"" + name + "\": not a level scene of this game");
      continue;
    }
    names.push_back(std::move(name));
  }
  if (names.empty() && log)
    mb::Log::Warning("[RemoteConfig] No usable level in \"scene_names\"; using the built-in levels");
  return names;
}
}  // namespace

RemoteConfigClient& RemoteSettings::Client() { return SessionStores::Active().Remote(); }

std::vector<RemoteKey> RemoteSettings::Catalogue(const SceneCheck& isScene) {
  std::vector<RemoteKey> keys;
  keys.reserve(std::size(kCatalogue));
  for (const CatalogueEntry& e : kCatalogue) {
    keys.push_back({e.name, e.type, {}});
    if (keys.back().name == kSceneNamesKey)
      keys.back().accepts = [isScene](const std::string& text) { return !LevelNamesIn(text, isScene, false).empty(); };
  }
  return keys;
}

RemoteConfigOptions RemoteSettings::WithDocumentCheck(RemoteConfigOptions options, const mb::AssetRegistry& assets) {
  auto levels = std::make_shared<std::set<std::string, std::less<>>>();
  for (const std::string& name : assets.SceneNames())
    if (IsLevelScene(assets, name)) levels->insert(name);
  options.acceptDocument = [catalogue = Catalogue([levels](const std::string& n) { return levels->count(n) > 0; })](
                               const std::string& docText, std::string& why) {
    return RemoteConfigClient::HasUsableValue(docText, catalogue, why);
  };
  return options;
}

bool RemoteSettings::IsLevelScene(const mb::AssetRegistry& assets, const std::string& name) {
  return name != "Boot" && name != "Manager" && assets.HasScene(name);
}

std::vector<std::string> RemoteSettings::SceneNames(const SceneCheck& isScene,
                                                    const std::vector<std::string>& builtIn) {
  std::vector<std::string> names = LevelNamesIn(Client().GetJson(kSceneNamesKey, "{}"), isScene, true);
  return names.empty() ? builtIn : names;
}

}  // namespace mallowby
