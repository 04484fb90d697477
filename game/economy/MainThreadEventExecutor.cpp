#include "game/economy/MainThreadEventExecutor.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mallowby {

namespace {

// Function-local statics: usable from the first post, whatever the order of static initialisation.
struct Queue {
  std::mutex lock;
  std::vector<MainThreadEventExecutor::Action> actions;
  // False from a post until a drain has taken everything. Set false under the lock after the append
  // and true under the lock only when the queue was emptied, so a stale read without the lock delays
  // work by a frame and never loses it.
  std::atomic<bool> empty{true};
};

Queue& TheQueue() {
  static Queue queue;
  return queue;
}

// Main thread only.
MainThreadEventExecutor* gInstance = nullptr;

}  // namespace

MainThreadEventExecutor* MainThreadEventExecutor::Instance() { return gInstance; }

void MainThreadEventExecutor::Initialize(mb::World& world) {
  if (gInstance) {
    if (&gInstance->GetWorld() != &world)
      mb::Log::Warning("[MainThreadEventExecutor] Another world's queue still drains; none is created here");
    return;
  }
  mb::GameObject* object = world.CreateGameObject("MainThreadEventExecutor");
  gInstance = object->AddComponent<MainThreadEventExecutor>();
  world.SurviveSceneLoads(*object);
}

void MainThreadEventExecutor::Execute(Action action) {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  q.actions.push_back(std::move(action));
  q.empty.store(false, std::memory_order_release);
}

size_t MainThreadEventExecutor::PendingCount() {
  Queue& q = TheQueue();
  std::lock_guard<std::mutex> guard(q.lock);
  return q.actions.size();
}

void MainThreadEventExecutor::Update() {
  Queue& q = TheQueue();
  if (q.empty.load(std::memory_order_acquire)) return;
  std::vector<Action> batch;
  {
    std::lock_guard<std::mutex> guard(q.lock);
    batch.swap(q.actions);
    q.empty.store(true, std::memory_order_release);
  }
  try {
    for (Action& action : batch) action();
  } catch (const std::exception& e) {
    mb::Log::Error(std::string("[MainThreadEventExecutor] An action failed (the rest of this frame's batch is dropped): ") +
                   e.what());
  } catch (...) {
    mb::Log::Error("[MainThreadEventExecutor] An action failed (the rest of this frame's batch is dropped)");
  }
}

void MainThreadEventExecutor::OnDestroy() {
  if (gInstance != this) return;
  gInstance = nullptr;
  // Destroyed outside the lock: an action's captures may post as they go.
  std::vector<Action> dropped;
  Queue& q = TheQueue();
  {
    std::lock_guard<std::mutex> guard(q.lock);
    dropped.swap(q.actions);
    q.empty.store(true, std::memory_order_release);
  }
}

}  // namespace mallowby
