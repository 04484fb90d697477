// The single-instance base of every manager. The first object of T to wake registers itself and is
// reached through Singleton<T>::Instance(); a later one logs an error and stays unregistered. The
// slot empties when the registered object is destroyed, so a fresh World starts with none.
//
// `Provided` are interfaces T implements for other game folders: the registered object is also its
// world's provider of each (World::Get<Interface>()) from its wake to its destroy, so a manager is
// reached through the interface by folders that may not include its header.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mallowby {

template <class T, class... Provided>
class Singleton : public mb::Component, public Provided... {
 public:
  // The registered instance, or null. Never creates, finds or waits for one.
  static T* Instance() { return _instance; }
  static bool IsInitialized() { return _instance != nullptr; }

  // Overrides call the base first.
  void Awake() override {
    if (_instance) {
      mb::Log::Error("[Singleton] Trying to instantiate a second instance of a singleton class.");
      return;
    }
    _instance = static_cast<T*>(this);
    mb::World& world = GetWorld();
    (world.Provide<Provided>(static_cast<Provided*>(_instance)), ...);
  }
  void OnDestroy() override {
    if (_instance != this) return;
    mb::World& world = GetWorld();
    // Only the slots this object still holds: another provider may have taken one over.
    ((world.Get<Provided>() == static_cast<Provided*>(_instance) ? world.Provide<Provided>(nullptr) : void()), ...);
    _instance = nullptr;
  }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace mallowby
