// The character catalogue.
#include "game/core/ResourceManager.h"

#include "engine/core/Log.h"

namespace mallowby {

MB_REGISTER_COMPONENT(ResourceManager, [](mb::TypeBuilder<ResourceManager>& t) {
  t.Field("enemys", &ResourceManager::_enemys);
  t.Field("friends", &ResourceManager::_friends);
  t.Field("players", &ResourceManager::_players);
  t.Field("ids", &ResourceManager::_ids);
});

namespace {
const mb::Prefab kNoTemplate{};
}  // namespace

void ResourceManager::Awake() {
  Singleton::Awake();
  if (Instance() != this) return;
  if (_ids.empty()) mb::Log::Error("[ResourceManager] The catalogue has no character ids");
  // Entries beyond the id list can never be chosen; a shorter list falls back to its first entry.
  const auto check = [this](const std::vector<mb::Prefab>& list, const char* name) {
    if (list.size() > _ids.size())
      mb::Log::Error(std::string("[ResourceManager] More ") + name + " templates than character ids; the extra ones are unused");
    else if (list.size() < _ids.size())
      mb::Log::Warning(std::string("[ResourceManager] Fewer ") + name + " templates than character ids; the rest use the first");
  };
  check(_players, "player");
  check(_friends, "friend");
  check(_enemys, "enemy");
}

int ResourceManager::IndexOf(const std::string& id) const {
  int index = 0;
  for (size_t i = 0; i < _ids.size(); ++i)
    if (_ids[i] == id) index = static_cast<int>(i);
  return index;
}

const mb::Prefab& ResourceManager::Lookup(const std::vector<mb::Prefab>& list, const char* listName,
                                          const std::string& id) const {
  // The scan covers the template list, not the id list: an id past its end gets entry 0.
  size_t index = 0;
  for (size_t i = 0; i < list.size() && i < _ids.size(); ++i)
    if (_ids[i] == id) index = i;
  if (index >= list.size()) {
    mb::Log::Error(std::string("[ResourceManager] No ") + listName + " template for \"" + id + "\"");
    return kNoTemplate;
  }
  return list[index];
}

const mb::Prefab& ResourceManager::GetPlayer(const std::string& id) const { return Lookup(_players, "player", id); }
const mb::Prefab& ResourceManager::GetFriend(const std::string& id) const { return Lookup(_friends, "friend", id); }
const mb::Prefab& ResourceManager::GetEnemy(const std::string& id) const { return Lookup(_enemys, "enemy", id); }

}  // namespace mallowby
