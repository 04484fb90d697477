/*
 * Finds the level whose scene file lists the most objects and brings a bot session to its home
 * screen. The objects are counted in the scene JSON on disk, while the list of scenes comes from
 * the game's LevelManager. The session therefore has to boot before the search can start.
 */
#include "tools/levelbot/HeaviestLevel.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "game/core/LevelManager.h"
#include "tools/levelbot/BotSession.h"

namespace mbbot {

namespace {
// Counts each entry plus everything nested under its "children": one object with two plain
// children gives 3.
int CountEntries(const nlohmann::json& list) {
  int n = 0;
  if (!list.is_array()) return 0;
  for (const auto& e : list) {
    ++n;
    if (e.is_object() && e.contains("children")) n += CountEntries(e["children"]);
  }
  return n;
}
}  // namespace

int HeaviestLevel(const std::string& assetDirectory, const std::vector<std::string>& scenes, std::string& name,
                  int& entries) {
  int best = -1;
  entries = -1;
  for (size_t i = 0; i < scenes.size(); ++i) {
    std::ifstream in(assetDirectory + "/scenes/" + scenes[i] + ".scene.json");
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns a parse error into a discarded value instead of an exception, so a
    // missing or broken file is passed over.
    auto doc = nlohmann::json::parse(text.str(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("objects")) continue;
    // On a tie the earlier level stays, as only a larger count replaces it.
    if (const int n = CountEntries(doc["objects"]); n > entries) {
      entries = n;
      best = static_cast<int>(i);
      name = scenes[i];
    }
  }
  return best;
}

bool ToHeaviestLevel(BotSession& session, const std::string& assetDirectory, std::string& name, int& entries,
                     std::string& why) {
  if (!session.BootToMenu()) {
    why = "no home screen";
    return false;
  }
  auto* levels = mallowby::LevelManager::Instance();
  const int level = levels ? HeaviestLevel(assetDirectory, levels->SceneNames(), name, entries) : -1;
  if (level < 0) {
    why = "no level to play";
    return false;
  }
  // Reload rather than PickLevel, so the level is loaded afresh even when it is already current.
  if (!session.Reload(level)) {
    why = "the level did not reach its home screen";
    return false;
  }
  session.WaitForClearTouchPoint();
  session.Bot().Reset();
  return true;
}

}  // namespace mbbot
