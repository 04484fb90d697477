// The character catalogue.
#include "game/core/ResourceManager.h"

#include "engine/core/Log.h"

namespace mallowby {

// Maps character ids to model templates through lists that run parallel to the id list. The three
// getters share Lookup, which turns an id into an index and that index into a reference to the
// stored template. Awake compares the list lengths once and reports mismatches, but changes
// nothing; the lookups themselves cope with short or empty lists.
void ResourceManager::Describe(mb::TypeBuilder<ResourceManager>& t) {
  t.Field("enemys", &ResourceManager::enemys);
  t.Field("friends", &ResourceManager::friends);
  t.Field("players", &ResourceManager::players);
  t.Field("ids", &ResourceManager::ids);
}

namespace {
// Lookup returns by reference, so its empty result has to be an object that outlives the call.
const mb::Prefab kNoTemplate{};
}  // namespace

void ResourceManager::Awake() {
  Singleton::Awake();
  // A second instance stays unregistered after the base call, and its lists are then not checked.
  if (Instance() != this) return;
  if (ids.empty()) mb::Log::Error("[ResourceManager] The catalogue has no character ids");
  // Entries beyond the id list can never be chosen; a shorter list falls back to its first entry.
  const auto check = [this](const std::vector<mb::Prefab>& list, const char* name) {
    if (list.size() > ids.size())
      mb::Log::Error(std::string("[ResourceManager] More ") + name + " templates than character ids; the extra ones are unused");
    else if (list.size() < ids.size())
      mb::Log::Warning(std::string("[ResourceManager] Fewer ") + name + " templates than character ids; the rest use the first");
  };
  check(players, "player");
  check(friends, "friend");
  check(enemys, "enemy");
}

int ResourceManager::IndexOf(const std::string& id) const {
  // Starting at 0 covers the unknown id, and scanning on after a match lets the last duplicate
  // win. With three ids and two friend templates, the third id gives 2 here while GetFriend gives
  // entry 0.
  int index = 0;
  for (size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == id) index = static_cast<int>(i);
  return index;
}

const mb::Prefab& ResourceManager::Lookup(const std::vector<mb::Prefab>& list, const char* listName,
                                          const std::string& id) const {
  // The scan covers the template list, not the id list: an id past its end gets entry 0.
  size_t index = 0;
  for (size_t i = 0; i < list.size() && i < ids.size(); ++i)
    if (ids[i] == id) index = i;
  // The loop keeps index below list.size(), so this is reached just when the list is empty.
  if (index >= list.size()) {
    mb::Log::Error(std::string("[ResourceManager] No ") + listName + " template for \"" + id + "\"");
    return kNoTemplate;
  }
  return list[index];
}

const mb::Prefab& ResourceManager::GetPlayer(const std::string& id) const { return Lookup(players, "player", id); }
const mb::Prefab& ResourceManager::GetFriend(const std::string& id) const { return Lookup(friends, "friend", id); }
const mb::Prefab& ResourceManager::GetEnemy(const std::string& id) const { return Lookup(enemys, "enemy", id); }

}  // namespace mallowby
