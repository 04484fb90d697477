// Base class of every behaviour attached to a GameObject.
//
// Hooks, in the order the world calls them (all on the main thread, all empty by default):
//   Awake()        once, when the component exists on an object that is active in the hierarchy: at
//                  AddComponent / Instantiate for active objects, when the object first becomes
//                  active otherwise. All Awakes of a loaded scene (or instantiated prefab) run after
//                  every field of that scene is set and before any of its Starts.
//   OnEnable()     after Awake, and whenever the component becomes enabled and active in hierarchy.
//   Start()        once, at frame stage 3 before the component's first Update, if it is enabled and
//                  active then (otherwise it waits until it is).
//   Update()       frame stage 3, every frame while enabled and active in hierarchy.
//   LateUpdate()   frame stage 6, after routines and tweens moved things.
//   OnDisable()    when the component is disabled, its object deactivated, or before OnDestroy.
//   OnDestroy()    once, at the end of the frame in which Destroy was asked (only if Awake ran).
//   OnApplicationPause(paused), OnApplicationQuit()   app focus / close, frame stage 1.
//   OnTriggerEnter(other), OnTriggerExit(other)       frame stage 2, contacts of trigger volumes.
//   OnActivityResumed(scaled, unscaled)   before the first Update after the object slept outside
//                  the world's activity region (World::SetActivityRegion), with the scaled and
//                  unscaled seconds it missed: time-based motion catches up here, so the object is
//                  where it would have been had it run all along. Only for started components.
//   OnActivityPaused()   when the object falls asleep there (enabled components): hide what
//                  would otherwise stay shown while nothing updates it.
// Structural changes made inside hooks (create, destroy, re-parent, enable) are safe; destroys are
// carried out at frame stage 7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/reactive/Reactive.h"

namespace mb {

class GameObject;
class Transform;
class Collider;
struct Time;
class Input;
// Components declare `static void Describe(TypeBuilder<Self>& t);` for their scene-file fields
// (engine/core/Serialization.h).
template <class T>
class TypeBuilder;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& GetGameObject() const { return *_gameObject; }
  Transform& GetTransform() const;
  // Disposables (subscriptions) that end with this component: when it is destroyed, alone or with
  // its object.
  DisposeBag& Disposables() const;

  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const;
  // Loaders only, before the component woke: sets the flag without hooks.
  void SetEnabledSilently(bool enabled) { _enabled = enabled; }

  // The registered type name ("PlayerController"), or "" for unregistered types.
  const std::string& TypeName() const;

  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // Frame clock and input of this component's world.
  const Time& GetTime() const;
  const Input& GetInput() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnActivityResumed(double /*scaledSeconds*/, double /*unscaledSeconds*/) {}
  virtual void OnActivityPaused() {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* _gameObject = nullptr;
  const std::string* _typeName = nullptr;
  bool _enabled = true;
  bool _awoken = false;
  bool _started = false;
  bool _enableDelivered = false;  // OnEnable ran and OnDisable has not yet
  bool _pendingStart = false;
  size_t _slot = 0;                         // index in the world's component list
  size_t _runSlot = static_cast<size_t>(-1);  // index in the list of awake components, or none
  uint64_t _order = 0;                      // creation order: awake components run in it
  mutable std::unique_ptr<DisposeBag> _disposables;  // made on first use
};

}  // namespace mb
