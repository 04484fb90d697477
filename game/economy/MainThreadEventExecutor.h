// A queue that any thread posts work to and the main thread drains once per frame: the way the
// advertising client's events, which may arrive on a thread of the client's own, reach game state
// and screens.
//
// The queue and its flag are process-wide, so work can be posted before Initialize: it waits until
// the draining object exists and a frame runs. Initialize creates that object, one per world, named
// "MainThreadEventExecutor" and kept across scene loads.
//
// A world's end: when the draining object is destroyed (with its world, or explicitly) every action
// still queued is dropped without running, since it may hold that world's objects; nothing of an old
// world runs in the next one. A poster that may outlive its world (a client thread still raising
// events) must make its actions check that their target still exists when they run, as the ad
// manager's do.
#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace mb {
class World;
}

namespace mallowby {

class MainThreadEventExecutor final : public mb::Component {
 public:
  using Action = std::function<void()>;

  // Main thread. Creates the draining object in `world` unless one lives already; a live one in
  // another world is left alone (one line in the log): there is one queue per process.
  static void Initialize(mb::World& world);
  // Any thread. Returns at once; `action` runs on the main thread in a later frame's drain, after
  // every action that took the queue's lock before it.
  static void Execute(Action action);
  // The draining object, or null.
  static MainThreadEventExecutor* Instance();
  // Actions waiting for a drain (tests).
  static size_t PendingCount();

  // Runs the actions queued so far in posting order, outside the lock. An empty queue costs one
  // atomic read: no lock, no allocation. An action that throws ends this drain (the rest of the batch
  // is dropped) with one log line. Work posted meanwhile runs in the next frame.
  void Update() override;
  void OnDestroy() override;
};

}  // namespace mallowby
