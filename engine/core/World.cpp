#include "engine/core/World.h"

#include "engine/core/WorldInternals.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "engine/EngineTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/PrefabTemplate.h"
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
  // The method returns a reference, so the answer for a bad index must outlive the call.
  static const std::string empty;
  return index >= 0 && static_cast<size_t>(index) < _names.size() ? _names[static_cast<size_t>(index)] : empty;
}

int LayerTable::Add(std::string_view name) {
  // Adding a known name returns its old index, even when the table is full. A new name gets -1
  // once 32 are stored, so indexes stay within 0 to 31.
  int i = IndexOf(name);
  if (i >= 0) return i;
  if (_names.size() >= 32) return -1;
  _names.emplace_back(name);
  return static_cast<int>(_names.size() - 1);
}

// ---------------------------------------------------------------- world

size_t World::NextServiceIndex() {
  static size_t next = 0;
  return next++;
}

World::Internals::Internals(World& owner, const std::string& assetDirectory)
    : world(owner),
      assets(std::make_unique<AssetRegistry>(assetDirectory)),
      scenes(std::make_unique<SceneManager>(owner)) {
  // Destroys queued in play (pickups, bursts with a delay) fit without growing.
  destroyQueue.reserve(64);
  timedDestroys.reserve(64);
}

World::Internals::~Internals() = default;

World::World(std::string assetDirectory) : _in(std::make_unique<Internals>(*this, assetDirectory)) {
  // Every world can load the engine's component types: a test's bare world as much as the engine's.
  RegisterEngineTypes();
  _app.assetDirectory = std::move(assetDirectory);
  LoadLayerSettings(*this);
  // Room for a course's awake objects and for the wakes and sleeps of a busy frame, so that objects
  // coming into view or falling behind in play allocate nothing.
  _in->tracked.reserve(4096);
  _in->woken.reserve(512);
  _in->resumes.reserve(512);
  _in->pauses.reserve(512);
}

World::~World() {
  // Every scene goes, so every OnDisable/OnDestroy runs, as when the app closes. The scene manager
  // stays until then, since those hooks may still reach it.
  while (!_in->loadedScenes.empty()) UnloadSceneNow(_in->loadedScenes.back().get());
  _in->scenes.reset();  // drops pending operations (their parses finish on their own threads)
  // Routines whose owners went with the scenes are already ended and have no handle. This frees
  // the coroutine frames that are still held.
  for (auto& r : _in->routines)
    if (r->handle) r->handle.destroy();
  _in->routines.clear();
}

SceneManager& World::Scenes() { return *_in->scenes; }
AssetRegistry& World::Assets() { return *_in->assets; }
Scene* World::ActiveScene() const { return _in->activeScene; }
void World::SetActiveScene(Scene* scene) { _in->activeScene = scene; }
const std::vector<std::unique_ptr<Scene>>& World::LoadedScenes() const { return _in->loadedScenes; }
Scene* World::SurviveSceneIfAny() const { return _in->surviveScene; }
size_t World::ComponentCount() const { return _in->components.size(); }

Scene* World::Internals::CreateScene(std::string name) {
  loadedScenes.push_back(std::make_unique<Scene>(std::move(name), nextSceneHandle++));
  Scene* s = loadedScenes.back().get();
  // The first scene made becomes the active one; later scenes leave the choice alone.
  if (!activeScene) activeScene = s;
  return s;
}

Scene* World::CreateScene(std::string name) { return _in->CreateScene(std::move(name)); }

Scene* World::Internals::SurviveScene() {
  if (!surviveScene) {
    surviveScene = CreateScene("SurviveSceneLoads");
    // CreateScene makes its scene active when there is none. The scene for surviving objects must
    // not take that role, or new root objects would land in it by default.
    if (activeScene == surviveScene) activeScene = nullptr;
  }
  return surviveScene;
}

Scene* World::FindScene(std::string_view name) const {
  for (const auto& s : _in->loadedScenes)
    if (s->Name() == name) return s.get();
  return nullptr;
}

void World::UnloadSceneNow(Scene* scene) {
  if (!scene) return;
  Internals& in = *_in;
  // Roots may be destroyed while others' hooks run; work on a copy of their ids.
  // Hooks may create objects in the scene while it goes; those go too.
  std::vector<ObjectId> roots;
  // Each round destroys the roots present at its start, and the next takes those that hooks added
  // meanwhile. The limit of 16 ends the loop even if a hook creates a new root every time.
  for (int round = 0; round < 16 && !scene->_roots.empty(); ++round) {
    roots.clear();
    for (GameObject* g : scene->_roots) roots.push_back(g->Id());
    // Last root first: each removal from the scene's list is then at its end (a long course unloads
    // in linear time).
    for (auto r = roots.rbegin(); r != roots.rend(); ++r)
      if (auto* g = static_cast<GameObject*>(_objects.Get(*r))) in.DestroyNow(*g);
  }
  auto& loaded = in.loadedScenes;
  auto it = std::find_if(loaded.begin(), loaded.end(), [&](const auto& s) { return s.get() == scene; });
  if (it == loaded.end()) return;
  if (in.surviveScene == scene) in.surviveScene = nullptr;
  // Noted before the erase, which frees the scene.
  bool wasActive = in.activeScene == scene;
  loaded.erase(it);
  if (wasActive) {
    in.activeScene = nullptr;
    // The first remaining scene in load order takes over, passing over the one for surviving
    // objects. If no other is left, there is no active scene, and the next root object without a
    // scene creates one in AddRoot.
    for (const auto& s : loaded)
      if (s.get() != in.surviveScene) {
        in.activeScene = s.get();
        break;
      }
  }
  in.CompactComponents();
}

void World::Internals::Register(Object& object) {
  object._world = &world;
  object._id = world._objects.Add(&object);
}

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto* g = new GameObject(std::move(name));
  _in->Register(*g);
  if (parent) {
    g->_scene = parent->GetGameObject().GetScene();
    g->_transform._parent = parent;
    parent->_children.push_back(&g->_transform);
    g->_activeInHierarchy = parent->GetGameObject().ActiveInHierarchy();
    g->_transform._dirty = true;
  } else {
    _in->AddRoot(*g, nullptr);
  }
  if (_in->regionOn) _in->tracked.push_back(g->Id());
  return g;
}

void World::Internals::AddRoot(GameObject& object, Scene* scene) {
  // Without a given scene the object goes to the active one, and a world without an active scene
  // gets an untitled one.
  if (!scene) scene = activeScene ? activeScene : CreateScene("Untitled");
  MoveToScene(object, scene);
  scene->_roots.push_back(&object);
}

void World::Internals::RemoveRoot(GameObject& object) {
  Scene* s = object._scene;
  if (!s) return;
  // Searches from the back because unloading removes the last root first, which is then found at
  // once. The expression below turns the reverse iterator into a forward one at the same element:
  // base() alone points one past it.
  auto it = std::find(s->_roots.rbegin(), s->_roots.rend(), &object);
  if (it != s->_roots.rend()) s->_roots.erase(std::next(it).base());
}

void World::Internals::MoveToScene(GameObject& root, Scene* scene) {
  root._scene = scene;
  for (Transform* c : root._transform._children) MoveToScene(c->GetGameObject(), scene);
}

void World::SurviveSceneLoads(GameObject& object) {
  // Only a root can change scene by itself, so asking for a child moves its whole tree.
  GameObject& root = object.GetTransform().Root()->GetGameObject();
  root._surviveSceneLoads = true;
  Scene* target = _in->SurviveScene();
  if (root._scene == target) return;
  _in->RemoveRoot(root);
  _in->AddRoot(root, target);
}

void World::RootObjects(std::vector<GameObject*>& out) const {
  // Appends to the caller's list without clearing it.
  for (const auto& s : _in->loadedScenes) out.insert(out.end(), s->_roots.begin(), s->_roots.end());
}

GameObject* World::FindByPath(std::string_view path) const {
  for (const auto& s : _in->loadedScenes)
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
      // When the rest of the path fails under this root, the search goes on to later roots of the
      // same name, so with two roots called A, A/B can be found under the second.
      if (GameObject* g = r->Find(p.substr(slash + 1))) return g;
    }
  return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void World::Internals::OnComponentAttached(Component& c, bool wake) {
  Register(c);
  c._slot = components.size();
  components.push_back(&c);
  c._order = nextOrder++;
  c._asleep = c._gameObject->_asleep;
  if (!c._asleep) {
    c._runSlot = running.size();
    running.push_back(&c);
  }
  if (wake && c._gameObject->ActiveInHierarchy()) Wake(c);
}

void World::Internals::Wake(Component& c) {
  if (!c._awoken) {
    // The flags here are set before their hooks, so a hook that leads back into Wake does not get
    // the same call twice.
    c._awoken = true;
    c.Awake();
  }
  if (c._enabled && !c._enableDelivered && c._gameObject->ActiveInHierarchy() && world._objects.IsAlive(c.Id())) {
    c._enableDelivered = true;
    c.OnEnable();
    // Start comes once in a component's life, so only a component that has not started is queued,
    // and only if it is not already waiting. Later enables deliver OnEnable alone.
    if (!c._started && !c._pendingStart) {
      c._pendingStart = true;
      pendingStarts.push_back(&c);
    }
  }
}

void World::Internals::WakeHierarchy(GameObject& root) {
  if (!root.ActiveInHierarchy()) return;
  // Components may add objects or components while waking; index loops see the additions.
  for (size_t i = 0; i < root._components.size(); ++i) Wake(*root._components[i]);
  for (size_t i = 0; i < root._transform._children.size(); ++i)
    WakeHierarchy(root._transform._children[i]->GetGameObject());
}

void World::Internals::OnActiveChanged(GameObject& g, bool nowActive) {
  for (size_t i = 0; i < g._components.size(); ++i) {
    Component& c = *g._components[i];
    if (nowActive) {
      // Asked again for each component, because the hook of an earlier one may have switched the
      // object off.
      if (g.ActiveInHierarchy()) Wake(c);
    } else if (c._enableDelivered) {
      // OnDisable is sent only to match a delivered OnEnable. Clearing the flag first keeps a
      // nested change from sending it twice.
      c._enableDelivered = false;
      c.OnDisable();
    }
  }
}

void World::Internals::OnComponentEnabledChanged(Component& c) {
  // Under an inactive object only the flag matters for now; Wake reads it when the object becomes
  // active.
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
    // The delay runs on scaled time, so a timeScale of 0 holds it: at time 2.0 a delay of 0.5 is
    // due at 2.5. The object is not marked yet, so a plain Destroy can still take it earlier.
    _in->timedDestroys.push_back({object->Id(), _time.time + delaySeconds});
    return;
  }
  // Keeps an object from being queued twice before the flush.
  if (object->_destroying) return;
  object->_destroying = true;
  _in->destroyQueue.push_back(object->Id());
}

void World::DestroyImmediate(Object* object) {
  // An object that is merely queued may still go now; its id then finds nothing at the flush. One
  // already in the middle of its destruction is left to finish.
  if (!object || !_objects.IsAlive(object->Id()) || object->_dying) return;
  if (auto* g = dynamic_cast<GameObject*>(object))
    _in->DestroyNow(*g);
  else if (auto* c = dynamic_cast<Component*>(object))
    _in->DestroyComponentNow(*c);
  _in->CompactComponents();
}

void World::Internals::RunTimedDestroys() {
  if (timedDestroys.empty()) return;
  const double now = world._time.time;
  for (size_t i = 0; i < timedDestroys.size();) {
    // The small tolerance absorbs rounding in the summed time, so that a destroy does not slip a
    // frame. The last entry then fills the gap and i stays put, so that entry is checked too;
    // order is not kept.
    if (timedDestroys[i].at <= now + 1e-9) {
      ObjectId id = timedDestroys[i].id;
      timedDestroys[i] = timedDestroys.back();
      timedDestroys.pop_back();
      world.Destroy(world._objects.Get(id));
    } else {
      ++i;
    }
  }
}

void World::Internals::FlushDestroys() {
  // OnDestroy may destroy more; those go in the same flush.
  for (size_t i = 0; i < destroyQueue.size(); ++i) {
    Object* o = world._objects.Get(destroyQueue[i]);
    // The object may have gone already, for example a child queued after its parent.
    if (!o) continue;
    if (auto* g = dynamic_cast<GameObject*>(o))
      DestroyNow(*g);
    else if (auto* c = dynamic_cast<Component*>(o))
      DestroyComponentNow(*c);
  }
  destroyQueue.clear();
  CompactComponents();
}

namespace {
void CollectSubtree(GameObject& g, std::vector<GameObject*>& out) {
  out.push_back(&g);
  for (Transform* c : g.GetTransform().Children()) CollectSubtree(c->GetGameObject(), out);
}
}  // namespace

void World::Internals::DestroyNow(GameObject& root) {
  if (root._dying) return;  // already going: a hook of its own destruction asked again
  // Scratch lists reused across destroys (hooks may destroy more, so one per nesting level): a
  // pickup destroyed in play allocates nothing.
  if (subtreeDepth == subtreeScratch.size()) subtreeScratch.push_back(std::make_unique<std::vector<GameObject*>>());
  std::vector<GameObject*>& subtree = *subtreeScratch[subtreeDepth++];
  struct Release {
    size_t& depth;
    ~Release() { --depth; }
  } release{subtreeDepth};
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
      if (c->_slot < components.size() && components[c->_slot] == c.get()) components[c->_slot] = nullptr;
      if (c->_runSlot < running.size() && running[c->_runSlot] == c.get()) running[c->_runSlot] = nullptr;
      if (c->_pendingStart) ForgetPendingStart(*c);
      world._objects.Remove(c->Id());
      componentsDirty = true;
    }
    if (g->_asleep) --sleepingCount;
    world._objects.Remove(g->Id());
  }
  // Children first, so that no object outlives the parent it points to.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    (*it)->_transform._children.clear();
    delete *it;
  }
}

void World::Internals::DestroyComponentNow(Component& c) {
  if (c._dying) return;
  c._destroying = c._dying = true;
  if (c._enableDelivered) {
    c._enableDelivered = false;
    c.OnDisable();
  }
  if (c._awoken) c.OnDestroy();
  if (c._disposables) c._disposables->Dispose();
  StopRoutinesOf(c);
  if (c._slot < components.size() && components[c._slot] == &c) components[c._slot] = nullptr;
  if (c._runSlot < running.size() && running[c._runSlot] == &c) running[c._runSlot] = nullptr;
  if (c._pendingStart) ForgetPendingStart(c);
  world._objects.Remove(c.Id());
  componentsDirty = true;
  auto& list = c._gameObject->_components;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void World::Internals::ForgetPendingStart(Component& c) {
  // Out of the waiting list it can be erased, but the scratch list is walked by index, so there
  // its entry becomes null and RunStarts skips it.
  std::erase(pendingStarts, &c);
  // The start pass may be running with this component still ahead of it.
  std::replace(startScratch.begin(), startScratch.end(), &c, static_cast<Component*>(nullptr));
}

void World::Internals::CompactComponents() {
  // Passes over the component list index it; they compact when they are done.
  if (!componentsDirty || componentPasses > 0) return;
  componentsDirty = false;
  size_t w = 0;
  for (size_t r = 0; r < components.size(); ++r)
    if (Component* c = components[r]) {
      c->_slot = w;
      components[w++] = c;
    }
  components.resize(w);
  // The awake list loses the same entries (and those of sleepers).
  runningDirty = true;
  CompactRunning();
}

void World::Internals::CompactRunning() {
  if (!runningDirty || componentPasses > 0) return;
  runningDirty = false;
  size_t w = 0;
  for (size_t r = 0; r < running.size(); ++r)
    if (Component* c = running[r]) {
      c->_runSlot = w;
      running[w++] = c;
    }
  running.resize(w);
}

// ---------------------------------------------------------------- frame

int World::AddStageCallback(FrameStage stage, StageFn fn) {
  int id = _in->nextStageCallback++;
  _in->stageCallbacks.push_back({id, stage, std::move(fn)});
  return id;
}

void World::RemoveStageCallback(int id) {
  std::erase_if(_in->stageCallbacks, [&](const Internals::StageCallback& s) { return s.id == id; });
}

void World::Internals::RunStage(FrameStage stage) {
  for (size_t i = 0; i < stageCallbacks.size(); ++i)
    if (stageCallbacks[i].stage == stage) stageCallbacks[i].fn();
}

void World::Internals::RunStarts() {
  // Components enabled by a Start land in the now empty pendingStarts and are started in the next
  // round of the same frame. After 16 rounds the rest wait for the next frame, so a chain of
  // Starts cannot hang the step.
  for (int round = 0; round < 16 && !pendingStarts.empty(); ++round) {
    startScratch.swap(pendingStarts);
    for (size_t i = 0; i < startScratch.size(); ++i) {
      Component* c = startScratch[i];
      if (!c) continue;
      c->_pendingStart = false;
      // A component disabled while waiting is dropped here without Start. Its waiting flag is
      // already cleared, so the next Wake queues it again.
      if (c->_started || !c->_enableDelivered) continue;
      c->_started = true;
      c->Start();
    }
    startScratch.clear();
  }
}

template <class Fn>
void World::Internals::ForEachRunning(Fn&& fn) {
  ++componentPasses;
  for (size_t i = 0, n = running.size(); i < n; ++i)
    if (Component* c = running[i]) fn(*c);
  --componentPasses;
  CompactComponents();
  CompactRunning();
}

template <class Fn>
void World::Internals::ForEachComponent(Fn&& fn) {
  // A count instead of a flag, because a hook may begin another pass inside this one; compaction
  // waits for the outermost. Until then the list can only grow, so indexes below n stay valid, and
  // components added during the pass are left out.
  ++componentPasses;
  for (size_t i = 0, n = components.size(); i < n; ++i)
    if (Component* c = components[i]) fn(*c);
  --componentPasses;
  CompactComponents();
}

void World::Internals::RunUpdates() {
  // Components added during the pass are not updated until they have started.
  ForEachRunning([](Component& c) {
    if (c._started && c._enableDelivered) c.Update();
  });
}

void World::Internals::RunLateUpdates() {
  ForEachRunning([](Component& c) {
    if (c._started && c._enableDelivered) c.LateUpdate();
  });
}

void World::Step(float unscaledDelta) {
  if (unscaledDelta < 0) unscaledDelta = 0;
  _time.realtimeSinceStartup += unscaledDelta;
  float dt = std::min(unscaledDelta, _time.maximumDeltaTime);
  if (_time.timeScale < 0) _time.timeScale = 0;
  _in->coveredTime = _time.time;
  _in->coveredUnscaled = _time.unscaledTime;
  _time.unscaledDeltaTime = dt;
  _time.deltaTime = dt * _time.timeScale;
  _time.unscaledTime += dt;
  _time.time += static_cast<double>(_time.deltaTime);
  ++_time.frameCount;

  Internals& in = *_in;
  in.UpdateActivity();
  in.RunStage(FrameStage::Input);
  in.RunStage(FrameStage::Physics);
  in.RunStarts();
  in.RunUpdates();
  in.ResumeRoutines();
  in.RunStage(FrameStage::Tweens);
  in.RunLateUpdates();
  in.RunStage(FrameStage::Late);
  in.scenes->Advance();
  in.RunTimedDestroys();
  in.FlushDestroys();
  in.RunStage(FrameStage::Render);
}

void World::SendApplicationPause(bool paused) {
  _app.paused = paused;
  _in->ForEachComponent([paused](Component& c) {
    if (c._awoken && c._gameObject->ActiveInHierarchy()) c.OnApplicationPause(paused);
  });
}

void World::SendApplicationQuit() {
  _in->ForEachComponent([](Component& c) {
    if (c._awoken && c._gameObject->ActiveInHierarchy()) c.OnApplicationQuit();
  });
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
    // A wait without a condition counts as met.
    case WaitKind::Until: return !w.condition || w.condition();
  }
  return true;
}

// Marks a record finished; its coroutine frame goes now unless the routine is the one running.
template <class Record>
void EndRoutine(Record& r) {
  r.dead = true;
  if (!r.running && r.handle) {
    r.handle.destroy();
    r.handle = {};
  }
}
}  // namespace

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  // Release hands the coroutine frame to this method, so every early return below has to destroy
  // it.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner._gameObject->ActiveInHierarchy() || !_objects.IsAlive(owner.Id())) {
    h.destroy();
    return {};
  }
  Internals& in = *_in;
  std::unique_ptr<Internals::RoutineRecord> rec;
  if (!in.routineFreeList.empty()) {
    // Finished records are reused and reset to defaults. The new id keeps a handle to the earlier
    // routine from stopping this one.
    rec = std::move(in.routineFreeList.back());
    in.routineFreeList.pop_back();
    *rec = Internals::RoutineRecord{};
  } else {
    rec = std::make_unique<Internals::RoutineRecord>();
  }
  rec->id = in.nextRoutineId++;
  rec->owner = &owner;
  rec->ownerId = owner.Id();
  rec->handle = h;
  // The record has its own allocation, so this pointer stays valid if the routine starts others
  // and the list grows.
  Internals::RoutineRecord* r = rec.get();
  in.routines.push_back(std::move(rec));
  // Runs synchronously up to its first wait.
  r->running = true;
  h.resume();
  r->running = false;
  // If the routine stopped itself or lost its owner while running, EndRoutine only marked the
  // record, because a running coroutine frame must not be destroyed. It is freed here, once resume
  // has returned.
  if (h.done() || r->dead) {
    h.destroy();
    r->handle = {};
    r->dead = true;
    return {r->id};
  }
  auto& w = h.promise().wait;
  r->frame = _time.frameCount;
  // The clock is chosen by the kind of wait: a scaled wait of 1.5 seconds begun at time 12.0 ends
  // at 13.5.
  r->until = (w.kind == WaitKind::Unscaled ? _time.unscaledTime : _time.time) + w.seconds;
  return {r->id};
}

void World::StopRoutine(RoutineHandle handle) {
  for (auto& r : _in->routines)
    if (r->id == handle.id && !r->dead) EndRoutine(*r);
}

void World::Internals::StopRoutinesOf(const Component& owner) {
  for (auto& r : routines)
    if (r->owner == &owner && !r->dead) EndRoutine(*r);
}

void World::Internals::StopRoutinesOfInactive() {
  // Being alive is checked by id first, since the owner pointer may only be followed while the
  // owner exists.
  for (auto& r : routines)
    if (!r->dead && world._objects.IsAlive(r->ownerId) && !r->owner->_gameObject->ActiveInHierarchy()) EndRoutine(*r);
}

size_t World::RoutineCount() const {
  const auto& routines = _in->routines;
  // Finished records stay in the list until the next ResumeRoutines, so they are left out of the
  // count.
  return static_cast<size_t>(std::count_if(routines.begin(), routines.end(), [](const auto& r) { return !r->dead; }));
}

void World::Internals::ResumeRoutines() {
  const Time& time = world._time;
  // The count is fixed up front, so routines started during the pass, which have already run to
  // their first wait, are not visited until the next frame. Nothing is erased before the loop
  // ends.
  for (size_t i = 0, n = routines.size(); i < n; ++i) {
    RoutineRecord* r = routines[i].get();
    if (r->dead) continue;
    // An inactive owner ends its routine for good; activating the object again does not resume it.
    if (!world._objects.IsAlive(r->ownerId) || !r->owner->_gameObject->ActiveInHierarchy()) {
      r->dead = true;
      r->handle.destroy();
      r->handle = {};
      continue;
    }
    auto& w = r->handle.promise().wait;
    if (!Ready(w, r->until, r->frame, time)) continue;
    // Cleared before resuming, so that nothing of the old wait carries over into the next one.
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
    r->frame = time.frameCount;
    r->until = (nw.kind == WaitKind::Unscaled ? time.unscaledTime : time.time) + nw.seconds;
  }
  // Finished records go back to the free list (no allocation in steady state).
  for (size_t i = 0; i < routines.size();) {
    if (routines[i]->dead) {
      if (routines[i]->handle) routines[i]->handle.destroy();
      routineFreeList.push_back(std::move(routines[i]));
      // Erasing keeps the remaining routines in the order they were started, which is the order
      // they resume in.
      routines.erase(routines.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// ---------------------------------------------------------------- watched moves

uint32_t World::Internals::MoveWatch(const GameObject& object) { return object._transform._moveWatch; }

void World::Internals::SetMoveWatch(GameObject& object, uint32_t tag) {
  // Clean, so that the next change lists it.
  if (object._transform._moveWatch == kNoWatch && tag != kNoWatch) object._transform.LocalToWorld();
  object._transform._moveWatch = tag;
}

void World::Internals::NoteMoved(GameObject& object) {
  if (object._moveListed) return;
  object._moveListed = true;
  // Objects destroyed before the list was taken leave room instead of growing it (spawns and
  // destroys between two frames).
  if (movedObjects.size() == movedObjects.capacity() && !movedObjects.empty())
    std::erase_if(movedObjects, [&](ObjectId id) { return !world._objects.IsAlive(id); });
  movedObjects.push_back(object.Id());
}

void World::Internals::TakeMoved(std::vector<ObjectId>& out) {
  for (ObjectId id : movedObjects)
    if (auto* g = static_cast<GameObject*>(world._objects.Get(id))) {
      g->_moveListed = false;
      out.push_back(id);
    }
  movedObjects.clear();
}

// ---------------------------------------------------------------- activity by distance

void World::SetActivityRegion(Scene* scene, float minX, float maxX) {
  Internals& in = *_in;
  if (!in.regionOn) {
    // Candidates are kept only while a region is set: every awake object from now on.
    in.tracked.clear();
    in.exempt.clear();
    std::vector<GameObject*> all;
    for (const auto& s : in.loadedScenes)
      for (GameObject* root : s->_roots) CollectSubtree(*root, all);
    for (GameObject* g : all)
      if (!g->_asleep) in.tracked.push_back(g->Id());
  }
  in.regionOn = true;
  in.regionClearing = false;
  if (in.regionScene != scene) in.ReconsiderExempt();
  in.regionScene = scene;
  in.regionMin = std::min(minX, maxX);
  in.regionMax = std::max(minX, maxX);
}

void World::ClearActivityRegion() {
  if (!_in->regionOn) return;
  _in->regionOn = false;
  _in->regionClearing = true;
}

bool World::HasActivityRegion() const { return _in->regionOn; }
size_t World::SleepingCount() const { return _in->sleepingCount; }

void World::Internals::ReconsiderExempt() {
  tracked.insert(tracked.end(), exempt.begin(), exempt.end());
  exempt.clear();
}

bool World::Internals::Exempt(const GameObject& object) const {
  if (regionScene && object._scene != regionScene) return true;
  for (const GameObject* g = &object; g; g = g->Parent())
    if (g->_alwaysActive) return true;
  return false;
}

void World::Internals::Sleep(GameObject& object) {
  object._asleep = true;
  object._sleptAt = coveredTime;
  object._sleptAtUnscaled = coveredUnscaled;
  for (auto& c : object._components) {
    c->_asleep = true;
    if (c->_runSlot < running.size() && running[c->_runSlot] == c.get()) {
      running[c->_runSlot] = nullptr;
      runningDirty = true;
    }
    c->_runSlot = static_cast<size_t>(-1);
    if (c->_enableDelivered) pauses.push_back(c->Id());
  }
  ++sleepingCount;
}

void World::Internals::WakeObject(GameObject& object) {
  if (!object._asleep) return;
  object._asleep = false;
  --sleepingCount;
  ++world._wakeSerial;
  // What it missed: the frames from the one it fell asleep in up to the one before this.
  const double scaled = coveredTime - object._sleptAt;
  const double unscaled = coveredUnscaled - object._sleptAtUnscaled;
  for (auto& c : object._components) {
    c->_asleep = false;
    if (c->_dying) continue;
    woken.push_back(c->Id());
    if (c->_started) resumes.push_back({c->Id(), scaled, unscaled});
  }
  tracked.push_back(object.Id());
}

void World::Internals::WakeSubtree(GameObject& object) {
  WakeObject(object);
  for (Transform* child : object._transform._children) WakeSubtree(child->GetGameObject());
}

void World::Internals::MergeWoken() {
  if (!woken.empty()) {
    runningDirty = true;
    CompactRunning();
    size_t firstNew = running.size();
    for (ObjectId id : woken) {
      auto* c = static_cast<Component*>(world._objects.Get(id));
      // Gone meanwhile, asleep again, or listed twice.
      if (!c || c->_asleep || c->_runSlot < running.size()) continue;
      c->_runSlot = running.size();
      running.push_back(c);
    }
    woken.clear();
    auto byOrder = [](const Component* a, const Component* b) { return a->_order < b->_order; };
    auto mid = running.begin() + static_cast<long>(firstNew);
    std::sort(mid, running.end(), byOrder);
    if (mid != running.end() && mid != running.begin() && byOrder(*mid, *(mid - 1))) {
      // A merge through a scratch list that keeps its room (no allocation once grown).
      runningScratch.clear();
      runningScratch.reserve(running.size());
      std::merge(running.begin(), mid, mid, running.end(), std::back_inserter(runningScratch), byOrder);
      running.swap(runningScratch);
    }
    for (size_t i = 0; i < running.size(); ++i) running[i]->_runSlot = i;
  }
  if (resumes.empty()) return;
  // Hooks may wake, create or destroy more: work on the list as it grows.
  for (size_t i = 0; i < resumes.size(); ++i) {
    Resume r = resumes[i];
    auto* c = static_cast<Component*>(world._objects.Get(r.component));
    if (c && !c->_asleep && c->_enableDelivered) c->OnActivityResumed(r.scaled, r.unscaled);
  }
  resumes.clear();
}

void World::Internals::UpdateActivity() {
  const ObjectTable& objects = world._objects;
  if (!regionOn) {
    if (regionClearing) {
      regionClearing = false;
      for (const Sleeper& s : sleepers)
        if (auto* g = static_cast<GameObject*>(objects.Get(s.id))) WakeObject(*g);
      sleepers.clear();
    }
    // Nothing sleeps: nothing is a candidate either.
    tracked.clear();
    exempt.clear();
    pauses.clear();
    MergeWoken();
    return;
  }
  // Awake objects that left the region fall asleep where they are. A share of the candidates is
  // looked at each frame, round the list: a sleeper's wake is exact whenever it falls asleep, so
  // falling asleep a few frames late costs nothing but those frames.
  newSleepers.clear();
  size_t budget = std::max<size_t>(kMinActivityChecks, tracked.size() / kActivityCheckShare);
  size_t i = trackCursor;
  while (budget-- > 0 && !tracked.empty()) {
    if (i >= tracked.size()) i = 0;
    const ObjectId id = tracked[i];
    auto* g = static_cast<GameObject*>(objects.Get(id));
    bool leaves = !g || g->_asleep;
    if (!leaves && Exempt(*g)) {
      exempt.push_back(id);
      leaves = true;
    }
    if (!leaves) {
      const float x = g->_transform.Position().x;
      if (!(x >= regionMin && x <= regionMax)) {
        Sleep(*g);
        newSleepers.push_back({x, id});
        leaves = true;
      }
    }
    if (leaves) {
      tracked[i] = tracked.back();
      tracked.pop_back();
    } else {
      ++i;
    }
  }
  trackCursor = i;
  // Sleepers that the region reached wake; dead ones drop out on the way.
  auto byX = [](const Sleeper& a, const Sleeper& b) { return a.x < b.x; };
  auto lo = std::lower_bound(sleepers.begin(), sleepers.end(), Sleeper{regionMin, {}}, byX);
  auto hi = std::upper_bound(lo, sleepers.end(), Sleeper{regionMax, {}}, byX);
  // Entries are cleared where they are and the list is compacted once half of it is cleared, so a
  // wake does not move the rest of a long course's sleepers.
  for (auto it = lo; it != hi; ++it) {
    if (!it->id.IsValid()) continue;
    if (auto* g = static_cast<GameObject*>(objects.Get(it->id))) WakeObject(*g);
    it->id = {};
  }
  if (!newSleepers.empty()) {
    std::sort(newSleepers.begin(), newSleepers.end(), byX);
    const size_t old = sleepers.size();
    sleepers.insert(sleepers.end(), newSleepers.begin(), newSleepers.end());
    auto mid = sleepers.begin() + static_cast<long>(old);
    if (old > 0 && byX(*mid, *(mid - 1))) {
      sleeperScratch.clear();
      sleeperScratch.reserve(sleepers.size());
      std::merge(sleepers.begin(), mid, mid, sleepers.end(), std::back_inserter(sleeperScratch), byX);
      sleepers.swap(sleeperScratch);
    }
  }
  if (exempt.size() > 256 && exempt.size() > 2 * objects.Count())
    std::erase_if(exempt, [&](ObjectId id) { return !objects.IsAlive(id); });
  // Entries of sleepers destroyed where they slept (a level unloaded) go once they pile up.
  if (sleepers.size() > 256 && sleepers.size() > 2 * sleepingCount) {
    std::erase_if(sleepers, [&](const Sleeper& s) {
      const Object* o = objects.Get(s.id);
      return !o || !o->_asleep;
    });
  }
  MergeWoken();
  if (!pauses.empty()) {
    // Hooks may create, destroy or wake objects: the list is walked as it stands.
    for (size_t k = 0; k < pauses.size(); ++k) {
      auto* c = static_cast<Component*>(objects.Get(pauses[k]));
      if (c && c->_asleep && c->_enableDelivered) c->OnActivityPaused();
    }
    pauses.clear();
  }
}

// ---------------------------------------------------------------- prefabs

Prefab World::LoadPrefab(const std::string& name) {
  std::string error;
  auto asset = _in->assets->LoadPrefab(name, error);
  if (!asset) {
    Log::Error(error);
    return {};
  }
  // A prefab a component asks for is one it spawns: compiled now (it loads with its scene), not at
  // the first spawn in play.
  PrefabTemplate::CompileOnce(*this, *asset);
  return Prefab(asset);
}

GameObject* World::Instantiate(const Prefab& prefab, Transform* parent) {
  if (!prefab) return nullptr;
  return InstantiatePrefab(*this, *prefab.Asset(), parent, nullptr);
}

GameObject* World::Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent) {
  if (!prefab) return nullptr;
  // Lives on the stack and is passed by address, so it is valid only during this call.
  PlacementOverride place{position, rotation};
  return InstantiatePrefab(*this, *prefab.Asset(), parent, &place);
}

}  // namespace mb
