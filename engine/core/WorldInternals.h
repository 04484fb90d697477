// The private side of World: its scenes, component lists, destroy queues, routines and stage
// callbacks, and the hooks that GameObject, Component, Transform and the scene loaders call. Only
// engine sources include this header; game code goes through World.h.
//
// The phases of World::Step live here too, in the order that header lists. Passes over the
// component list index it and compact it when they are done (components may be added or destroyed
// while one runs), so a frame allocates nothing for them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace mb {

struct World::Internals {
  Internals(World& owner, const std::string& assetDirectory);
  ~Internals();
  Internals(const Internals&) = delete;
  Internals& operator=(const Internals&) = delete;

  // ---- hooks for engine sources ----
  void Register(Object& object);
  void OnComponentAttached(Component& component, bool wake);
  void OnActiveChanged(GameObject& object, bool nowActive);
  void OnComponentEnabledChanged(Component& component);
  void MoveToScene(GameObject& root, Scene* scene);
  // Adds a root to `scene` (the active one, or a new "Untitled", when null).
  void AddRoot(GameObject& object, Scene* scene);
  void RemoveRoot(GameObject& object);
  // Runs Awake/OnEnable for every component in the subtree (loader activation), depth-first.
  void WakeHierarchy(GameObject& root);
  // Runs the deferred destroys now (frame stage 7; also used by scene unloads).
  void FlushDestroys();
  // A new loaded scene; becomes active if none is.
  Scene* CreateScene(std::string name);
  // The scene of objects that survive scene loads, created on first use; never the active one.
  Scene* SurviveScene();
  void StopRoutinesOf(const Component& owner);
  // Ends the routines of components whose object is no longer active in the hierarchy.
  void StopRoutinesOfInactive();

  // ---- the frame's phases ----
  void RunStage(FrameStage stage);
  // Components created by a Start are started in the same pass.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void ResumeRoutines();
  void RunTimedDestroys();

  // ---- lifecycle ----
  void Wake(Component& c);
  void DestroyNow(GameObject& root);
  void DestroyComponentNow(Component& c);
  void ForgetPendingStart(Component& c);
  void CompactComponents();

  struct RoutineRecord {
    uint64_t id = 0;
    Component* owner = nullptr;
    ObjectId ownerId{};
    Routine::Handle handle{};
    double until = 0;
    uint64_t frame = 0;
    bool running = false;
    bool dead = false;
  };
  struct TimedDestroy {
    ObjectId id;
    double at;
  };
  struct StageCallback {
    int id;
    FrameStage stage;
    StageFn fn;
  };

  World& world;
  std::unique_ptr<AssetRegistry> assets;
  std::unique_ptr<SceneManager> scenes;
  std::vector<std::unique_ptr<Scene>> loadedScenes;
  Scene* activeScene = nullptr;
  Scene* surviveScene = nullptr;
  int nextSceneHandle = 1;

  std::vector<Component*> components;  // every live component, in creation order
  std::vector<Component*> pendingStarts;
  std::vector<Component*> startScratch;
  bool componentsDirty = false;
  int componentPasses = 0;  // passes indexing `components` right now; compaction waits for them

  std::vector<std::unique_ptr<std::vector<GameObject*>>> subtreeScratch;
  size_t subtreeDepth = 0;
  std::vector<ObjectId> destroyQueue;  // ids: an object may die another way before the flush
  std::vector<TimedDestroy> timedDestroys;

  std::vector<std::unique_ptr<RoutineRecord>> routines;
  std::vector<std::unique_ptr<RoutineRecord>> routineFreeList;
  uint64_t nextRoutineId = 1;

  std::vector<StageCallback> stageCallbacks;
  int nextStageCallback = 1;

  // Every component the pass may call, in creation order; additions during the pass wait for the next.
  template <class Fn>
  void ForEachComponent(Fn&& fn);
};

}  // namespace mb
