/*
 * Carries out the parts of a scene object that need its world: attaching components, walking the
 * hierarchy and switching activity. SetActive changes the object's own flag, then
 * UpdateActiveInHierarchy collects the objects of the subtree whose effective state differs, flips
 * them together and only then lets the world react. The silent variant recomputes the same flags
 * but tells the world nothing.
 */
#include "engine/core/GameObject.h"

#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/core/WorldInternals.h"

namespace mb {

GameObject::~GameObject() = default;

GameObject* GameObject::Parent() const {
  Transform* p = _transform.Parent();
  return p ? &p->GetGameObject() : nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
  Transform* t = _transform.Find(path);
  return t ? &t->GetGameObject() : nullptr;
}

std::string GameObject::Path() const {
  std::string p = _name;
  for (GameObject* g = Parent(); g; g = g->Parent()) p = g->Name() + "/" + p;
  return p;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component, bool wake) {
  Component& c = *component;
  c._gameObject = this;
  c._typeName = &ComponentRegistry::Instance().NameOf(c);
  // The component is owned and linked to its object before the world hears of it, so a hook run
  // from there can already find it with GetComponent. Moving the pointer leaves `c` valid.
  _components.push_back(std::move(component));
  GetWorld().Internal().OnComponentAttached(c, wake);
}

void GameObject::NoteLayerChanged() { GetWorld().Internal().NoteMoved(*this); }

void GameObject::SetAlwaysActive(bool always) {
  if (_alwaysActive == always) return;
  _alwaysActive = always;
  if (always)
    GetWorld().Internal().WakeSubtree(*this);
  else
    GetWorld().Internal().ReconsiderExempt();
}

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  GameObject* parent = Parent();
  // A root object counts as having an active parent, so its own flag alone decides.
  UpdateActiveInHierarchy(parent ? parent->ActiveInHierarchy() : true);
}

void GameObject::SetActiveSilently(bool active) {
  _activeSelf = active;
  struct Local {
    static void Apply(GameObject& g, bool parentActive) {
      g._activeInHierarchy = parentActive && g._activeSelf;
      for (Transform* c : g._transform.Children()) Apply(c->GetGameObject(), g._activeInHierarchy);
    }
  };
  GameObject* parent = Parent();
  Local::Apply(*this, parent ? parent->ActiveInHierarchy() : true);
}

namespace {
void CollectChanges(GameObject& g, bool parentActive, std::vector<GameObject*>& changed) {
  bool now = parentActive && g.ActiveSelf();
  // Only real changes are listed: when a parent is switched on, a child whose own flag is off
  // stays inactive, and so does everything below it.
  if (now != g.ActiveInHierarchy()) changed.push_back(&g);
  for (Transform* c : g.GetTransform().Children()) CollectChanges(c->GetGameObject(), now, changed);
}

// The lists of changed objects, one per nesting level (a hook that switches objects in turn), kept
// from call to call: switching a hierarchy on or off in play allocates nothing once they have grown.
class ChangeLists {
 public:
  std::vector<GameObject*>& Enter() {
    // Each list sits behind its own pointer, so a nested call that grows _lists does not move the
    // list an outer call is still looping over.
    if (_depth == _lists.size()) {
      _lists.push_back(std::make_unique<std::vector<GameObject*>>());
      _lists.back()->reserve(64);
    }
    std::vector<GameObject*>& list = *_lists[_depth++];
    list.clear();
    return list;
  }
  void Leave() { --_depth; }

 private:
  std::vector<std::unique_ptr<std::vector<GameObject*>>> _lists;
  size_t _depth = 0;
};

ChangeLists& Changes() {
  static ChangeLists lists;  // main thread only, like the hierarchy
  return lists;
}
}  // namespace

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  ChangeLists& lists = Changes();
  std::vector<GameObject*>& changed = lists.Enter();
  // Gives the list back on every way out, the early return included, which keeps _depth matched to
  // the nesting.
  struct Scope {
    ChangeLists& lists;
    ~Scope() { lists.Leave(); }
  } scope{lists};
  CollectChanges(*this, parentActive, changed);
  if (changed.empty()) return;
  // Flipping is enough, because CollectChanges listed just the objects whose flag was wrong.
  for (GameObject* g : changed) g->_activeInHierarchy = !g->_activeInHierarchy;
  World& world = GetWorld();
  // Hooks run after every flag is set, so a hook sees a consistent hierarchy.
  bool nowActive = changed.front()->_activeInHierarchy;
  // The flag is read again for each object, since an earlier hook in this loop may have switched
  // it.
  for (GameObject* g : changed) world.Internal().OnActiveChanged(*g, g->_activeInHierarchy);
  if (!nowActive) world.Internal().StopRoutinesOfInactive();
}

}  // namespace mb
