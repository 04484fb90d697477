#include "engine/core/World.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Serialization.h"

namespace mb {

// ---------------------------------------------------------------- layers

LayerTable::LayerTable() { _names.emplace_back("Default"); }

int LayerTable::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < _names.size(); ++i)
    if (_names[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& LayerTable::NameOf(int index) const {
  static const std::string empty;
  return index >= 0 && static_cast<size_t>(index) < _names.size() ? _names[static_cast<size_t>(index)] : empty;
}

int LayerTable::Add(std::string_view name) {
  int i = IndexOf(name);
  if (i >= 0) return i;
  if (_names.size() >= 32) return -1;
  _names.emplace_back(name);
  return static_cast<int>(_names.size() - 1);
}

// ---------------------------------------------------------------- routines

struct World::RoutineRecord {
  uint64_t id = 0;
  Component* owner = nullptr;
  ObjectId ownerId{};
  Routine::Handle handle{};
  double until = 0;
  uint64_t frame = 0;
  bool running = false;
  bool dead = false;
};

// ---------------------------------------------------------------- world

size_t World::NextServiceIndex() {
  static size_t next = 0;
  return next++;
}

World::World(std::string assetDirectory)
    : _assets(std::make_unique<AssetRegistry>(assetDirectory)), _scenes(std::make_unique<SceneManager>(*this)) {
  _app.assetDirectory = std::move(assetDirectory);
  // Destroys queued in play (pickups, bursts with a delay) fit without growing.
  _destroyQueue.reserve(64);
  _timedDestroys.reserve(64);
  LoadLayerSettings(*this);
}

World::~World() {
  _tearingDown = true;
  // Every scene goes, so every OnDisable/OnDestroy runs, as when the app closes. The scene manager
  // stays until then, since those hooks may still reach it.
  while (!_loadedScenes.empty()) UnloadSceneNow(_loadedScenes.back().get());
  _scenes.reset();  // drops pending operations (their parses finish on their own threads)
  for (auto& r : _routines)
    if (r->handle) r->handle.destroy();
  _routines.clear();
}

Scene* World::CreateSceneInternal(std::string name) {
  _loadedScenes.push_back(std::make_unique<Scene>(std::move(name), _nextSceneHandle++));
  Scene* s = _loadedScenes.back().get();
  if (!_activeScene) _activeScene = s;
  return s;
}

Scene* World::CreateScene(std::string name) { return CreateSceneInternal(std::move(name)); }

Scene* World::SurviveScene() {
  if (!_surviveScene) {
    _surviveScene = CreateSceneInternal("SurviveSceneLoads");
    if (_activeScene == _surviveScene) _activeScene = nullptr;
  }
  return _surviveScene;
}

Scene* World::FindScene(std::string_view name) const {
  for (const auto& s : _loadedScenes)
    if (s->Name() == name) return s.get();
  return nullptr;
}

void World::UnloadSceneNow(Scene* scene) {
  if (!scene) return;
  // Roots may be destroyed while others' hooks run; work on a copy of their ids.
  // Hooks may create objects in the scene while it goes; those go too.
  std::vector<ObjectId> roots;
  for (int round = 0; round < 16 && !scene->_roots.empty(); ++round) {
    roots.clear();
    for (GameObject* g : scene->_roots) roots.push_back(g->Id());
    // Last root first: each removal from the scene's list is then at its end (a long course unloads
    // in linear time).
    for (auto r = roots.rbegin(); r != roots.rend(); ++r)
      if (auto* g = static_cast<GameObject*>(_objects.Get(*r))) DestroyNow(*g);
  }
  auto it = std::find_if(_loadedScenes.begin(), _loadedScenes.end(), [&](const auto& s) { return s.get() == scene; });
  if (it == _loadedScenes.end()) return;
  if (_surviveScene == scene) _surviveScene = nullptr;
  bool wasActive = _activeScene == scene;
  _loadedScenes.erase(it);
  if (wasActive) {
    _activeScene = nullptr;
    for (const auto& s : _loadedScenes)
      if (s.get() != _surviveScene) {
        _activeScene = s.get();
        break;
      }
  }
  CompactComponents();
}

void World::Register(Object& object) {
  object._world = this;
  object._id = _objects.Add(&object);
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto* g = new GameObject(std::move(name));
  Register(*g);
  if (parent) {
    g->_scene = parent->GetGameObject().GetScene();
    g->_transform._parent = parent;
    parent->_children.push_back(&g->_transform);
    g->_activeInHierarchy = parent->GetGameObject().ActiveInHierarchy();
    g->_transform._dirty = true;
  } else {
    Scene* s = _activeScene ? _activeScene : CreateSceneInternal("Untitled");
    AddRoot(*g, s);
  }
  return g;
}

void World::AddRoot(GameObject& object, Scene* scene) {
  if (!scene) scene = _activeScene ? _activeScene : CreateSceneInternal("Untitled");
  MoveToScene(object, scene);
  scene->_roots.push_back(&object);
}

void World::RemoveRoot(GameObject& object) {
  Scene* s = object._scene;
  if (!s) return;
  auto it = std::find(s->_roots.rbegin(), s->_roots.rend(), &object);
  if (it != s->_roots.rend()) s->_roots.erase(std::next(it).base());
}

void World::MoveToScene(GameObject& root, Scene* scene) {
  root._scene = scene;
  for (Transform* c : root._transform._children) MoveToScene(c->GetGameObject(), scene);
}

void World::SurviveSceneLoads(GameObject& object) {
  GameObject& root = object.GetTransform().Root()->GetGameObject();
  root._surviveSceneLoads = true;
  Scene* target = SurviveScene();
  if (root._scene == target) return;
  RemoveRoot(root);
  AddRoot(root, target);
}

void World::RootObjects(std::vector<GameObject*>& out) const {
  for (const auto& s : _loadedScenes) out.insert(out.end(), s->_roots.begin(), s->_roots.end());
}

GameObject* World::FindByPath(std::string_view path) const {
  for (const auto& s : _loadedScenes)
    if (GameObject* g = s->Find(std::string(path))) return g;
  return nullptr;
}

GameObject* Scene::Find(const std::string& path) const {
  std::string_view p = path;
  size_t slash = p.find('/');
  std::string_view rootName = p.substr(0, slash);
  for (GameObject* r : _roots)
    if (r->Name() == rootName) {
      if (slash == std::string_view::npos) return r;
      if (GameObject* g = r->Find(p.substr(slash + 1))) return g;
    }
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void World::OnComponentAttached(Component& c, bool wake) {
  Register(c);
  c._slot = _components.size();
  _components.push_back(&c);
  if (wake && c._gameObject->ActiveInHierarchy()) Wake(c);
}

void World::Wake(Component& c) {
  if (!c._awoken) {
    c._awoken = true;
    c.Awake();
  }
  if (c._enabled && !c._enableDelivered && c._gameObject->ActiveInHierarchy() && _objects.IsAlive(c.Id())) {
    c._enableDelivered = true;
    c.OnEnable();
    if (!c._started && !c._pendingStart) {
      c._pendingStart = true;
      _pendingStarts.push_back(&c);
    }
  }
}

void World::WakeHierarchy(GameObject& root) {
  if (!root.ActiveInHierarchy()) return;
  // Components may add objects or components while waking; index loops see the additions.
  for (size_t i = 0; i < root._components.size(); ++i) Wake(*root._components[i]);
  for (size_t i = 0; i < root._transform._children.size(); ++i)
    WakeHierarchy(root._transform._children[i]->GetGameObject());
}

void World::OnActiveChanged(GameObject& g, bool nowActive) {
  for (size_t i = 0; i < g._components.size(); ++i) {
    Component& c = *g._components[i];
    if (nowActive) {
      if (g.ActiveInHierarchy()) Wake(c);
    } else if (c._enableDelivered) {
      c._enableDelivered = false;
      c.OnDisable();
    }
  }
}

void World::OnComponentEnabledChanged(Component& c) {
  if (!c._gameObject->ActiveInHierarchy()) return;
  if (c._enabled) {
    Wake(c);
  } else if (c._enableDelivered) {
    c._enableDelivered = false;
    c.OnDisable();
  }
}

void World::Destroy(Object* object, float delaySeconds) {
  if (!object || !_objects.IsAlive(object->Id())) return;
  if (delaySeconds > 0) {
    _timedDestroys.push_back({object->Id(), _time.time + delaySeconds});
    return;
  }
  if (object->_destroying) return;
  object->_destroying = true;
  _destroyQueue.push_back(object->Id());
}

void World::DestroyImmediate(Object* object) {
  if (!object || !_objects.IsAlive(object->Id()) || object->_dying) return;
  if (auto* g = dynamic_cast<GameObject*>(object))
    DestroyNow(*g);
  else if (auto* c = dynamic_cast<Component*>(object))
    DestroyComponentNow(*c);
  CompactComponents();
}

void World::RunTimedDestroys() {
  if (_timedDestroys.empty()) return;
  for (size_t i = 0; i < _timedDestroys.size();) {
    if (_timedDestroys[i].at <= _time.time + 1e-9) {
      ObjectId id = _timedDestroys[i].id;
      _timedDestroys[i] = _timedDestroys.back();
      _timedDestroys.pop_back();
      Destroy(_objects.Get(id));
    } else {
      ++i;
    }
  }
}

void World::FlushDestroys() {
  // OnDestroy may destroy more; those go in the same flush.
  for (size_t i = 0; i < _destroyQueue.size(); ++i) {
    Object* o = _objects.Get(_destroyQueue[i]);
    if (!o) continue;
    if (auto* g = dynamic_cast<GameObject*>(o))
      DestroyNow(*g);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyComponentNow(*c);
  }
  _destroyQueue.clear();
  CompactComponents();
}

namespace {
void CollectSubtree(GameObject& g, std::vector<GameObject*>& out) {
  out.push_back(&g);
  for (Transform* c : g.GetTransform().Children()) CollectSubtree(c->GetGameObject(), out);
}
}  // namespace

void World::DestroyNow(GameObject& root) {
  if (root._dying) return;  // already going: a hook of its own destruction asked again
  // Scratch lists reused across destroys (hooks may destroy more, so one per nesting level): a
  // pickup destroyed in play allocates nothing.
  if (_subtreeDepth == _subtreeScratch.size()) _subtreeScratch.push_back(std::make_unique<std::vector<GameObject*>>());
  std::vector<GameObject*>& subtree = *_subtreeScratch[_subtreeDepth++];
  struct Release {
    size_t& depth;
    ~Release() { --depth; }
  } release{_subtreeDepth};
  subtree.clear();
  CollectSubtree(root, subtree);
  for (GameObject* g : subtree) g->_destroying = g->_dying = true;
  for (GameObject* g : subtree)
    for (size_t i = 0; i < g->_components.size(); ++i) {
      Component& c = *g->_components[i];
      c._destroying = c._dying = true;
      if (c._enableDelivered) {
        c._enableDelivered = false;
        c.OnDisable();
      }
    }
  for (GameObject* g : subtree)
    for (size_t i = 0; i < g->_components.size(); ++i) {
      Component& c = *g->_components[i];
      if (c._awoken) c.OnDestroy();
    }
  for (GameObject* g : subtree) {
    for (auto& c : g->_components)
      if (c->_disposables) c->_disposables->Dispose();
    g->_disposables.Dispose();
  }
  // Children that the hooks attached meanwhile go first, the whole way (they never were in the list).
  for (GameObject* g : subtree) {
    // From the back: each destroyed child leaves the list, which only shrinks.
    auto& children = g->_transform._children;
    for (size_t k = children.size(); k-- > 0;)
      if (k < children.size() && !children[k]->GetGameObject()._dying) DestroyNow(children[k]->GetGameObject());
  }

  if (root._transform._parent)
    root._transform.DetachFromParent();
  else
    RemoveRoot(root);

  for (GameObject* g : subtree) {
    for (auto& c : g->_components) {
      StopRoutinesOf(*c);
      if (c->_slot < _components.size() && _components[c->_slot] == c.get()) _components[c->_slot] = nullptr;
      if (c->_pendingStart) ForgetPendingStart(*c);
      _objects.Remove(c->Id());
      _componentsDirty = true;
    }
    _objects.Remove(g->Id());
  }
  // Children first, so that no object outlives the parent it points to.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    (*it)->_transform._children.clear();
    delete *it;
  }
}

void World::DestroyComponentNow(Component& c) {
  if (c._dying) return;
  c._destroying = c._dying = true;
  if (c._enableDelivered) {
    c._enableDelivered = false;
    c.OnDisable();
  }
  if (c._awoken) c.OnDestroy();
  if (c._disposables) c._disposables->Dispose();
  StopRoutinesOf(c);
  if (c._slot < _components.size() && _components[c._slot] == &c) _components[c._slot] = nullptr;
  if (c._pendingStart) ForgetPendingStart(c);
  _objects.Remove(c.Id());
  _componentsDirty = true;
  auto& list = c._gameObject->_components;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void World::ForgetPendingStart(Component& c) {
  std::erase(_pendingStarts, &c);
  // The start pass may be running with this component still ahead of it.
  std::replace(_startScratch.begin(), _startScratch.end(), &c, static_cast<Component*>(nullptr));
}

void World::CompactComponents() {
  // Passes over the component list index it; they compact when they are done.
  if (!_componentsDirty || _componentPasses > 0) return;
  _componentsDirty = false;
  size_t w = 0;
  for (size_t r = 0; r < _components.size(); ++r)
    if (Component* c = _components[r]) {
      c->_slot = w;
      _components[w++] = c;
    }
  _components.resize(w);
}

// ---------------------------------------------------------------- frame

int World::AddStageCallback(FrameStage stage, StageFn fn) {
  int id = _nextStageCallback++;
  _stageCallbacks.push_back({id, stage, std::move(fn)});
  return id;
}

void World::RemoveStageCallback(int id) {
  std::erase_if(_stageCallbacks, [&](const StageCallback& s) { return s.id == id; });
}

void World::RunStage(FrameStage stage) {
  for (size_t i = 0; i < _stageCallbacks.size(); ++i)
    if (_stageCallbacks[i].stage == stage) _stageCallbacks[i].fn();
}

void World::RunStarts() {
  // Components created by a Start are started in the same pass.
  for (int round = 0; round < 16 && !_pendingStarts.empty(); ++round) {
    _startScratch.swap(_pendingStarts);
    for (size_t i = 0; i < _startScratch.size(); ++i) {
      Component* c = _startScratch[i];
      if (!c) continue;
      c->_pendingStart = false;
      if (c->_started || !c->_enableDelivered) continue;
      c->_started = true;
      c->Start();
    }
    _startScratch.clear();
  }
}

void World::RunUpdates() {
  // Components added during the pass are not updated until they have started.
  ++_componentPasses;
  for (size_t i = 0, n = _components.size(); i < n; ++i) {
    Component* c = _components[i];
    if (c && c->_started && c->_enableDelivered) c->Update();
  }
  --_componentPasses;
  CompactComponents();
}

void World::RunLateUpdates() {
  ++_componentPasses;
  for (size_t i = 0, n = _components.size(); i < n; ++i) {
    Component* c = _components[i];
    if (c && c->_started && c->_enableDelivered) c->LateUpdate();
  }
  --_componentPasses;
  CompactComponents();
}

void World::Step(float unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  _time.realtimeSinceStartup += unscaledDelta;
  float dt = std::min(unscaledDelta, _time.maximumDeltaTime);
  if (_time.timeScale < 0) _time.timeScale = 0;
  _time.unscaledDeltaTime = dt;
  _time.deltaTime = dt * _time.timeScale;
  _time.unscaledTime += dt;
  _time.time += static_cast<double>(_time.deltaTime);
  ++_time.frameCount;

  RunStage(FrameStage::Input);
  RunStage(FrameStage::Physics);
  RunStarts();
  RunUpdates();
  ResumeRoutines();
  RunStage(FrameStage::Tweens);
  RunLateUpdates();
  RunStage(FrameStage::Late);
  _scenes->Advance();
  RunTimedDestroys();
  FlushDestroys();
  RunStage(FrameStage::Render);
}

void World::SendApplicationPause(bool paused) {
  _app.paused = paused;
  ++_componentPasses;
  for (size_t i = 0, n = _components.size(); i < n; ++i)
    if (Component* c = _components[i]; c && c->_awoken && c->_gameObject->ActiveInHierarchy())
      c->OnApplicationPause(paused);
  --_componentPasses;
  CompactComponents();
}

void World::SendApplicationQuit() {
  ++_componentPasses;
  for (size_t i = 0, n = _components.size(); i < n; ++i)
    if (Component* c = _components[i]; c && c->_awoken && c->_gameObject->ActiveInHierarchy()) c->OnApplicationQuit();
  --_componentPasses;
  CompactComponents();
}

// ---------------------------------------------------------------- routines

namespace {
bool Ready(const RoutineWait& w, double until, uint64_t frame, const Time& t) {
  // Every wait ends in a later frame than the one it began in, even a wait of 0 or a condition
  // that already holds (a routine never runs twice in one frame).
  if (w.kind != WaitKind::None && t.frameCount <= frame) return false;
  switch (w.kind) {
    case WaitKind::None: return true;
    case WaitKind::Frame: return t.frameCount > frame;
    case WaitKind::Scaled: return t.time + 1e-9 >= until;
    case WaitKind::Unscaled: return t.unscaledTime + 1e-9 >= until;
    case WaitKind::Until: return !w.condition || w.condition();
  }
  return true;
}
}  // namespace

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner._gameObject->ActiveInHierarchy() || !_objects.IsAlive(owner.Id())) {
    h.destroy();
    return {};
  }
  std::unique_ptr<RoutineRecord> rec;
  if (!_routineFreeList.empty()) {
    rec = std::move(_routineFreeList.back());
    _routineFreeList.pop_back();
    *rec = RoutineRecord{};
  } else {
    rec = std::make_unique<RoutineRecord>();
  }
  rec->id = _nextRoutineId++;
  rec->owner = &owner;
  rec->ownerId = owner.Id();
  rec->handle = h;
  RoutineRecord* r = rec.get();
  _routines.push_back(std::move(rec));
  // Runs synchronously up to its first wait.
  r->running = true;
  h.resume();
  r->running = false;
  if (h.done() || r->dead) {
    h.destroy();
    r->handle = {};
    r->dead = true;
    return {r->id};
  }
  auto& w = h.promise().wait;
  r->frame = _time.frameCount;
  r->until = (w.kind == WaitKind::Unscaled ? _time.unscaledTime : _time.time) + w.seconds;
  return {r->id};
}

void World::StopRoutine(RoutineHandle handle) {
  for (auto& r : _routines)
    if (r->id == handle.id && !r->dead) {
      r->dead = true;
      if (!r->running && r->handle) {
        r->handle.destroy();
        r->handle = {};
      }
    }
}

void World::StopRoutinesOf(const Component& owner) {
  for (auto& r : _routines)
    if (r->owner == &owner && !r->dead) {
      r->dead = true;
      if (!r->running && r->handle) {
        r->handle.destroy();
        r->handle = {};
      }
    }
}

void World::StopRoutinesOfInactive() {
  for (auto& r : _routines)
    if (!r->dead && _objects.IsAlive(r->ownerId) && !r->owner->_gameObject->ActiveInHierarchy()) {
      r->dead = true;
      if (!r->running && r->handle) {
        r->handle.destroy();
        r->handle = {};
      }
    }
}

size_t World::RoutineCount() const {
  return static_cast<size_t>(std::count_if(_routines.begin(), _routines.end(), [](const auto& r) { return !r->dead; }));
}

void World::ResumeRoutines() {
  _resumingRoutines = true;
  for (size_t i = 0, n = _routines.size(); i < n; ++i) {
    RoutineRecord* r = _routines[i].get();
    if (r->dead) continue;
    if (!_objects.IsAlive(r->ownerId) || !r->owner->_gameObject->ActiveInHierarchy()) {
      r->dead = true;
      r->handle.destroy();
      r->handle = {};
      continue;
    }
    auto& w = r->handle.promise().wait;
    if (!Ready(w, r->until, r->frame, _time)) continue;
    w = {};
    r->running = true;
    r->handle.resume();
    r->running = false;
    if (r->handle.done() || r->dead) {
      r->dead = true;
      r->handle.destroy();
      r->handle = {};
      continue;
    }
    auto& nw = r->handle.promise().wait;
    r->frame = _time.frameCount;
    r->until = (nw.kind == WaitKind::Unscaled ? _time.unscaledTime : _time.time) + nw.seconds;
  }
  _resumingRoutines = false;
  // Finished records go back to the free list (no allocation in steady state).
  for (size_t i = 0; i < _routines.size();) {
    if (_routines[i]->dead) {
      if (_routines[i]->handle) _routines[i]->handle.destroy();
      _routineFreeList.push_back(std::move(_routines[i]));
      _routines.erase(_routines.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// ---------------------------------------------------------------- prefabs

Prefab World::LoadPrefab(const std::string& name) {
  std::string error;
  auto asset = _assets->LoadPrefab(name, error);
  if (!asset) {
    Log::Error(error);
    return {};
  }
  return Prefab(asset);
}

GameObject* World::Instantiate(const Prefab& prefab, Transform* parent) {
  if (!prefab) return nullptr;
  return InstantiatePrefab(*this, *prefab.Asset(), parent, nullptr);
}

GameObject* World::Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
  if (!prefab) return nullptr;
  PlacementOverride place{position, rotation};
  return InstantiatePrefab(*this, *prefab.Asset(), parent, &place);
}

}  // namespace mb
