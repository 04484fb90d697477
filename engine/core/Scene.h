// A loaded scene: a name and its root objects in order.
#pragma once

#include <string>
#include <vector>

namespace mb {

class GameObject;

class Scene {
 public:
  Scene(std::string name, int handle) : _name(std::move(name)), _handle(handle) {}
  const std::string& Name() const { return _name; }
  int Handle() const { return _handle; }
  const std::vector<GameObject*>& RootObjects() const { return _roots; }
  // Root object by name, or descendant by path ("Player/Wrapper/Model").
  GameObject* Find(const std::string& path) const;

 private:
  friend class World;
  friend class Transform;
  std::string _name;
  int _handle;
  std::vector<GameObject*> _roots;
};

enum class LoadSceneMode { Single, Additive };

}  // namespace mb
