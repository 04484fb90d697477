// Scene operations: load by name (single or additive) and unload by name, in the background, carried
// out strictly in the order they were requested. Completion callbacks run on the main thread at frame
// stage 7. A load takes at least one frame.
//
// Where a scene file is read and parsed is the load policy's choice: on a worker thread from the
// request on (Background), or on the main thread when the load's turn comes (Deferred), for builds
// without threads (MB_SINGLE_THREADED, the browser's), which take every load as Deferred. Both finish
// the same operations in the same order and on the same frames as blocking loads.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace mb {

class World;
class SceneAsset;

class SceneOperation {
 public:
  enum class Kind { Load, Unload };
  Kind GetKind() const { return _kind; }
  const std::string& SceneName() const { return _sceneName; }
  // 0 when requested, 0.9 once the file is read and parsed, 1 when done.
  float Progress() const { return _progress; }
  bool IsDone() const { return _done; }
  // False when the scene file failed to load or the scene to unload was not loaded.
  bool Succeeded() const { return _succeeded; }
  // Runs once the operation is done (at once if it already is).
  void OnCompleted(std::function<void(SceneOperation&)> callback);

 private:
  friend class SceneManager;
  Kind _kind = Kind::Load;
  LoadSceneMode _mode = LoadSceneMode::Single;
  std::string _sceneName;
  uint64_t _requestFrame = 0;
  float _progress = 0;
  bool _done = false;
  bool _succeeded = false;
  bool _started = false;
  std::shared_future<std::shared_ptr<const SceneAsset>> _asset;
  std::shared_ptr<std::string> _error;
  std::vector<std::function<void(SceneOperation&)>> _callbacks;
};

enum class SceneLoadPolicy { Background, Deferred };

class SceneManager {
 public:
  explicit SceneManager(World& world) : _world(world) {}
  ~SceneManager();

  // Null (and nothing queued) when no scene of that name is in the asset registry.
  std::shared_ptr<SceneOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
  std::shared_ptr<SceneOperation> UnloadSceneAsync(const std::string& name);

  // With blocking loads a frame waits for the background parse instead of polling it, so that a
  // headless session is the same on a fast and a slow machine.
  void SetBlockingLoads(bool blocking) { _blocking = blocking; }
  // Headless sessions block; other background work of the game follows the same choice.
  bool BlockingLoads() const { return _blocking; }
  bool HasPending() const { return !_queue.empty(); }
  // Applies to loads requested from now on. A build without threads has no worker to parse on: it
  // takes Background as Deferred.
  void SetLoadPolicy(SceneLoadPolicy policy) {
#ifdef MB_SINGLE_THREADED
    policy = SceneLoadPolicy::Deferred;
#endif
    _policy = policy;
  }
  SceneLoadPolicy LoadPolicy() const { return _policy; }
  // The build's default: Deferred without threads, else Background.
  static constexpr SceneLoadPolicy DefaultLoadPolicy() {
#ifdef MB_SINGLE_THREADED
    return SceneLoadPolicy::Deferred;
#else
    return SceneLoadPolicy::Background;
#endif
  }

  // Frame stage 7.
  void Advance();

 private:
  void Begin(SceneOperation& op);
  void Finish(SceneOperation& op, bool succeeded);
  bool Activate(SceneOperation& op);

  World& _world;
  std::vector<std::shared_ptr<SceneOperation>> _queue;
  bool _blocking = false;
  SceneLoadPolicy _policy = DefaultLoadPolicy();
};

}  // namespace mb
