// The character catalogue: for every character id the templates of its player model, friendly-blob
// model and enemy-blob model. Entry i of each template list belongs to ids[i]; ids[0] is the
// starter character every new player owns. Lives in "Manager" and registers before any level starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Serialization.h"
#include "game/base/Singleton.h"

namespace mallowby {

class ResourceManager final : public Singleton<ResourceManager> {
 public:
  static void Describe(mb::TypeBuilder<ResourceManager>& t);  // the scene-file fields

  // Scene-set.
  std::vector<mb::Prefab> enemys;
  std::vector<mb::Prefab> friends;
  std::vector<mb::Prefab> players;
  std::vector<std::string> ids;

  // The entry for `id`; an unknown id (or "") gives entry 0, and with repeated ids the last one wins.
  // An empty template (and a log line) when the list has no entry to give.
  const mb::Prefab& GetPlayer(const std::string& id) const;
  const mb::Prefab& GetFriend(const std::string& id) const;
  const mb::Prefab& GetEnemy(const std::string& id) const;

  // The catalogue index of `id` by the lookup rule above (0 when it matches nothing).
  int IndexOf(const std::string& id) const;

  void Awake() override;

 private:
  const mb::Prefab& Lookup(const std::vector<mb::Prefab>& list, const char* listName, const std::string& id) const;
};

}  // namespace mallowby
