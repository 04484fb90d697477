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

  // ---- watched moves (engine/physics) ----
  // The watcher's tag of the object (kNoWatch: nobody follows its transform and layer). Setting a
  // tag starts following, kNoWatch stops.
  static constexpr uint32_t kNoWatch = 0xffffffffu;
  static uint32_t MoveWatch(const GameObject& object);
  void SetMoveWatch(GameObject& object, uint32_t tag);
  // Lists a watched object that moved (or changed layer) since the list was last taken.
  void NoteMoved(GameObject& object);
  // Hands the listed objects over (appended to `out`) and empties the list.
  void TakeMoved(std::vector<ObjectId>& out);

  // ---- activity by distance ----
  void UpdateActivity();
  void Sleep(GameObject& object);
  void WakeObject(GameObject& object);
  // Wakes every sleeper at or below `object` (it became always-active).
  void WakeSubtree(GameObject& object);
  bool Exempt(const GameObject& object) const;
  // Exempt objects become candidates again (the region's scene changed, an object stopped being
  // always-active).
  void ReconsiderExempt();
  void MergeWoken();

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
  void CompactRunning();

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

  // Components whose objects are awake, in creation order: the update passes walk this list.
  std::vector<Component*> running;
  std::vector<Component*> runningScratch;
  std::vector<ObjectId> woken;  // components woken since the last merge into `running`
  bool runningDirty = false;
  uint64_t nextOrder = 1;

  std::vector<ObjectId> movedObjects;

  struct Sleeper {
    float x;
    ObjectId id;
  };
  bool regionOn = false;
  bool regionClearing = false;  // cleared: wake everyone at the next frame
  Scene* regionScene = nullptr;
  float regionMin = 0, regionMax = 0;
  std::vector<ObjectId> tracked;      // awake objects that may fall asleep
  std::vector<ObjectId> exempt;       // found exempt (other scene, always-active): not looked at
  size_t trackCursor = 0;             // where the next frame's share of checks begins
  static constexpr size_t kActivityCheckShare = 8;  // each candidate is looked at every 8 frames
  static constexpr size_t kMinActivityChecks = 64;
  std::vector<Sleeper> sleepers;      // sorted by x
  std::vector<Sleeper> newSleepers;   // this frame's, merged into `sleepers` at the end of the check
  std::vector<Sleeper> sleeperScratch;
  size_t sleepingCount = 0;
  struct Resume {
    ObjectId component;
    double scaled, unscaled;
  };
  std::vector<Resume> resumes;  // OnActivityResumed calls owed
  std::vector<ObjectId> pauses;  // OnActivityPaused calls owed
  double coveredTime = 0;       // world time (scaled, unscaled) before this frame's step
  double coveredUnscaled = 0;

  std::vector<StageCallback> stageCallbacks;
  int nextStageCallback = 1;

  // Every component the pass may call, in creation order; additions during the pass wait for the next.
  template <class Fn>
  void ForEachComponent(Fn&& fn);
  // The same over the awake components only.
  template <class Fn>
  void ForEachRunning(Fn&& fn);
};

}  // namespace mb
