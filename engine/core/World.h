// The engine context: every piece of engine-wide state (objects, scenes, time, input, routines,
// randomness, app facts) lives in one World that the entry point owns, so tests can build a fresh world,
// run it and throw it away.
//
// One frame, World::Step, in this order:
//   0. activity by distance (when a region is set): sleepers the region reached wake and catch up,
//      objects that left it fall asleep (SetActivityRegion)
//   1. the backend has fed input and app hooks (before Step)      -> FrameStage::Input systems
//   2. physics: trigger enter/leave from last frame's positions   -> FrameStage::Physics systems
//   3. Start for components not yet started, then every Update
//   4. routines resume
//   5. tweens advance                                             -> FrameStage::Tweens systems
//   6. every LateUpdate, then                                     -> FrameStage::Late systems
//   7. scene operations advance or complete (callbacks), timed and deferred destroys
//   8. render                                                     -> FrameStage::Render systems
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace mb {

class AssetRegistry;
class SceneManager;
class Prefab;

enum class FrameStage : uint8_t { Input, Physics, Tweens, Late, Render, Count };

// Named layers (up to 32). Index 0 is "Default".
class LayerTable {
 public:
  LayerTable();
  // -1 when unknown.
  int IndexOf(std::string_view name) const;
  const std::string& NameOf(int index) const;
  // Adds a layer name at the next free index (or returns its index if present); -1 when full.
  int Add(std::string_view name);
  size_t Count() const { return _names.size(); }

 private:
  std::vector<std::string> _names;
};

class World {
 public:
  // `assetDirectory` is the root of scenes/, prefabs/ and settings/; may be empty for worlds
  // built in code.
  explicit World(std::string assetDirectory = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // ---- objects ----
  // A new, active, empty object at the root of the active scene (or under `parent`).
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  // Copies a template. Awake/OnEnable of the copy's active components run before this returns.
  GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
  GameObject* Instantiate(const Prefab& prefab, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Loads (and caches) a prefab file by name; an empty Prefab and one log line when it fails.
  Prefab LoadPrefab(const std::string& name);
  // Deferred to frame stage 7 of this frame (or `delaySeconds` of scaled time later). Destroying an
  // object takes its children along. Safe to call more than once.
  void Destroy(Object* object, float delaySeconds = 0);
  // Destroys at once, running OnDisable/OnDestroy now (scene unloads, world teardown).
  void DestroyImmediate(Object* object);
  // Keeps the object's root (and all below it) when scenes are loaded in single mode.
  void SurviveSceneLoads(GameObject& object);
  const ObjectTable& Objects() const { return _objects; }
  // Live components.
  size_t ComponentCount() const;
  // Every root object of every loaded scene, in scene order.
  void RootObjects(std::vector<GameObject*>& out) const;
  // Object by path in any loaded scene: "Canvas/Home/PlayButton" (first root named "Canvas").
  GameObject* FindByPath(std::string_view path) const;

  // ---- frame ----
  // Runs one frame of `unscaledDelta` real seconds (see the stage list at the top of this file).
  void Step(float unscaledDelta);
  Time& GetTime() { return _time; }
  const Time& GetTime() const { return _time; }
  Input& GetInput() { return _input; }
  const Input& GetInput() const { return _input; }
  AppInfo& App() { return _app; }
  const AppInfo& App() const { return _app; }
  Random& GetRandom() { return _random; }
  LayerTable& Layers() { return _layers; }
  const LayerTable& Layers() const { return _layers; }

  // ---- activity by distance ----
  // Objects of `scene` (every scene when null) whose world x lies outside [minX, maxX] fall asleep at
  // the start of the next frame: no Update, no LateUpdate, no tween linked to them advances, and
  // nothing of theirs is polled (OnActivityPaused tells its components). Start, routines, trigger
  // contacts with awake movers and queries still reach them. When the region reaches a sleeper
  // again (the position it fell asleep at: a sleeper moved by someone else wakes when the region
  // reaches where it slept), it wakes at the start of that frame: its tweens advance by the time
  // they missed, OnActivityResumed tells its components how long they slept, then the frame runs as
  // usual, its components in their places in creation order. Always-active objects
  // (GameObject::SetAlwaysActive) and everything below them never sleep. Objects are looked at in
  // shares (each about every 8 frames), so one that leaves the region falls asleep a few frames
  // later; waking is at once. The game sets the region each frame, typically what the camera can
  // show along the course plus a margin. Single-threaded: all of it runs inside Step.
  void SetActivityRegion(Scene* scene, float minX, float maxX);
  // Every sleeper wakes at the start of the next frame; nothing sleeps from then on.
  void ClearActivityRegion();
  bool HasActivityRegion() const;
  // Objects asleep right now.
  size_t SleepingCount() const;
  // Bumped whenever objects wake; services that park work of sleepers compare it each frame.
  uint64_t WakeSerial() const { return _wakeSerial; }

  // App hooks, delivered to every awake component of active objects; the backend calls these at
  // frame stage 1.
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();

  // Systems of other engine modules run at their stage, in the order they were added.
  using StageFn = std::function<void()>;
  int AddStageCallback(FrameStage stage, StageFn fn);
  void RemoveStageCallback(int id);

  // Services: one object per type that modules provide (tweens, physics, renderer). Not owned.
  template <class T>
  void Provide(T* service) {
    size_t i = ServiceIndex<T>();
    if (_services.size() <= i) _services.resize(i + 1, nullptr);
    _services[i] = service;
  }
  template <class T>
  T* Get() const {
    size_t i = ServiceIndex<T>();
    return i < _services.size() ? static_cast<T*>(_services[i]) : nullptr;
  }

  // ---- scenes ----
  SceneManager& Scenes();
  AssetRegistry& Assets();
  // An empty scene created in code (tests, worlds without files); becomes active if none is.
  Scene* CreateScene(std::string name);
  Scene* ActiveScene() const;
  void SetActiveScene(Scene* scene);
  const std::vector<std::unique_ptr<Scene>>& LoadedScenes() const;
  Scene* FindScene(std::string_view name) const;
  // The scene of objects that survive scene loads, or null while nothing has been marked to survive.
  Scene* SurviveSceneIfAny() const;
  // Destroys every object of the scene now and forgets it.
  void UnloadSceneNow(Scene* scene);

  // ---- routines (used by Component) ----
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  size_t RoutineCount() const;

  // Engine-private state and the hooks that GameObject, Component, Transform and the scene loaders
  // call; defined in engine/core/WorldInternals.h, which only engine sources include.
  struct Internals;
  Internals& Internal() { return *_in; }

 private:
  template <class T>
  static size_t ServiceIndex() {
    static const size_t index = NextServiceIndex();
    return index;
  }
  static size_t NextServiceIndex();

  // What components and handles read every frame stays here, one load away; the rest is behind `_in`.
  ObjectTable _objects;
  Time _time;
  Input _input;
  AppInfo _app;
  Random _random;
  LayerTable _layers;
  std::vector<void*> _services;
  uint64_t _wakeSerial = 0;
  std::unique_ptr<Internals> _in;
};

}  // namespace mb
