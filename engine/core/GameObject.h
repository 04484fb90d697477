// A scene object: name, tag, layer, activation, a Transform, components and children.
// Created through World (CreateGameObject / Instantiate), destroyed through World::Destroy.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/reactive/Reactive.h"

namespace mb {

class Scene;

class GameObject final : public Object {
 public:
  explicit GameObject(std::string name) : _name(std::move(name)), _transform(*this) {}
  ~GameObject() override;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  const std::string& Tag() const { return _tag; }
  void SetTag(std::string tag) { _tag = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return _tag == tag; }
  int Layer() const { return _layer; }
  void SetLayer(int layer) {
    _layer = layer;
    if (_transform._moveWatch != 0xffffffffu) NoteLayerChanged();
  }

  bool ActiveSelf() const { return _activeSelf; }
  bool ActiveInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  Transform& GetTransform() { return _transform; }
  const Transform& GetTransform() const { return _transform; }
  Scene* GetScene() const { return _scene; }
  GameObject* Parent() const;
  // Descendant by path of names, e.g. "Wrapper/Model"; null if none.
  GameObject* Find(std::string_view path) const;
  // Path from the scene root, e.g. "Player/Wrapper/Model".
  std::string Path() const;

  // Subscriptions and other disposables that end when this object is destroyed.
  DisposeBag& Disposables() { return _disposables; }

  // Adds a component. If the object is active in the hierarchy, Awake and OnEnable run at once.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c), true);
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : _components)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  // Self first, then children depth-first in order; inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : _transform.Children())
      if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !_activeInHierarchy) return;
    GetComponents<T>(out);
    for (Transform* child : _transform.Children())
      child->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
  }
  // Self first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->Parent())
      if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

  // Activity by distance (World::SetActivityRegion): an always-active object, and everything below
  // it, never sleeps however far it is from the region (the player, cameras, managers, UI).
  bool AlwaysActive() const { return _alwaysActive; }
  void SetAlwaysActive(bool always);

  // Marked objects (and their children) stay when a scene is loaded in single mode.
  bool SurvivesSceneLoads() const { return _surviveSceneLoads; }

  // Loaders only: attaches without waking (the loader wakes the whole file once it is complete).
  void AttachComponent(std::unique_ptr<Component> component, bool wake);
  // Loaders only, before any component of the subtree woke: sets the flag without hooks.
  void SetActiveSilently(bool active);

 private:
  friend class World;
  friend class Transform;
  void UpdateActiveInHierarchy(bool parentActive);
  void NoteLayerChanged();

  std::string _name;
  std::string _tag = "Untagged";
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
  bool _surviveSceneLoads = false;
  bool _alwaysActive = false;
  bool _moveListed = false;  // in the world's list of moved watched objects
  Transform _transform;
  Scene* _scene = nullptr;
  std::vector<std::unique_ptr<Component>> _components;
  DisposeBag _disposables;
  double _sleptAt = 0;          // scaled and unscaled world time covered when it fell asleep
  double _sleptAtUnscaled = 0;
};

}  // namespace mb
