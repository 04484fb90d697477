// The single-instance base of every manager. The first object of T to wake registers itself and is
// reached through Singleton<T>::Instance(); a later one logs an error and stays unregistered. The
// slot empties when the registered object is destroyed, so a fresh World starts with none.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace mallowby {

template <class T>
class Singleton : public mb::Component {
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
  }
  void OnDestroy() override {
    if (_instance == this) _instance = nullptr;
  }

 private:
  static inline T* _instance = nullptr;
};

}  // namespace mallowby
