#include "engine/core/SceneManager.h"

#include <chrono>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/World.h"
#include "engine/core/WorldInternals.h"

namespace mb {

void SceneOperation::OnCompleted(std::function<void(SceneOperation&)> callback) {
  if (_done) {
    callback(*this);
    return;
  }
  _callbacks.push_back(std::move(callback));
}

namespace {
// A parse that has finished, or that waits for its turn on the main thread (which only the wait
// itself would run): nothing to wait for in the background.
bool Settled(const std::shared_future<std::shared_ptr<const SceneAsset>>& asset) {
  return asset.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
}
bool Parsed(const std::shared_future<std::shared_ptr<const SceneAsset>>& asset) {
  return asset.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
}  // namespace

SceneManager::~SceneManager() {
  // Parses in flight finish on their own; their futures keep what they need alive. Deferred parses
  // never started and are dropped.
  for (auto& op : _queue)
    if (op->_asset.valid() && !Settled(op->_asset)) op->_asset.wait();
}

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  if (!_world.Assets().HasScene(name)) return nullptr;
  auto op = std::make_shared<SceneOperation>();
  op->_kind = SceneOperation::Kind::Load;
  op->_mode = mode;
  op->_sceneName = name;
  op->_requestFrame = _world.GetTime().frameCount;
  _queue.push_back(op);
  // The file is read and parsed in the background at once, even if operations are ahead of it.
  Begin(*op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  if (!_world.Assets().HasScene(name) && !_world.FindScene(name)) return nullptr;
  auto op = std::make_shared<SceneOperation>();
  op->_kind = SceneOperation::Kind::Unload;
  op->_sceneName = name;
  op->_requestFrame = _world.GetTime().frameCount;
  _queue.push_back(op);
  return op;
}

void SceneManager::Begin(SceneOperation& op) {
  op._started = true;
  auto error = std::make_shared<std::string>();
  op._error = error;
  AssetRegistry* assets = &_world.Assets();
  std::string name = op._sceneName;
  const auto launch = _policy == SceneLoadPolicy::Deferred ? std::launch::deferred : std::launch::async;
  op._asset = std::async(launch, [assets, name, error]() { return assets->LoadScene(name, *error); }).share();
}

void SceneManager::Finish(SceneOperation& op, bool succeeded) {
  op._progress = 1;
  op._done = true;
  op._succeeded = succeeded;
  auto callbacks = std::move(op._callbacks);
  op._callbacks.clear();
  for (auto& cb : callbacks) cb(op);
}

bool SceneManager::Activate(SceneOperation& op) {
  auto asset = op._asset.get();
  if (!asset) {
    Log::Error(*op._error);
    return false;
  }
  // The new scene's objects are built (not woken) before anything is unloaded, so that a broken
  // file leaves the loaded scenes as they were.
  std::vector<Scene*> old;
  if (op._mode == LoadSceneMode::Single)
    for (const auto& s : _world.LoadedScenes())
      if (s.get() != _world.SurviveSceneIfAny()) old.push_back(s.get());
  Scene* scene = _world.Internal().CreateScene(op._sceneName);
  std::string error;
  if (!InstantiateScene(_world, *asset, *scene, error)) {
    Log::Error(error);
    _world.UnloadSceneNow(scene);
    return false;
  }
  if (op._mode == LoadSceneMode::Single) {
    // Every other loaded scene goes, except the objects marked to survive scene loads.
    for (Scene* s : old) _world.UnloadSceneNow(s);
    _world.Internal().FlushDestroys();
  }
  if (op._mode == LoadSceneMode::Single || !_world.ActiveScene()) _world.SetActiveScene(scene);
  // Every Awake of the scene runs here, after all of its fields are set; Starts come next frame.
  // Ids, not pointers: an Awake may destroy another root at once.
  std::vector<ObjectId> roots;
  for (GameObject* g : scene->RootObjects()) roots.push_back(g->Id());
  for (ObjectId id : roots)
    if (auto* g = static_cast<GameObject*>(_world.Objects().Get(id))) _world.Internal().WakeHierarchy(*g);
  return true;
}

void SceneManager::Advance() {
  const uint64_t frame = _world.GetTime().frameCount;
  for (auto& op : _queue)
    if (op->_kind == SceneOperation::Kind::Load && op->_progress < 0.9f && op->_asset.valid() && Parsed(op->_asset))
      op->_progress = 0.9f;
  while (!_queue.empty()) {
    std::shared_ptr<SceneOperation> op = _queue.front();
    if (frame <= op->_requestFrame) return;  // every operation takes at least one frame
    if (op->_kind == SceneOperation::Kind::Load) {
      if (!op->_started) Begin(*op);
      // A deferred parse is ready whenever its turn comes: the wait below runs it here.
      const bool ready = _blocking || Settled(op->_asset);
      if (!ready) return;
      op->_asset.wait();
      op->_progress = 0.9f;
      _queue.erase(_queue.begin());
      Finish(*op, Activate(*op));
    } else {
      _queue.erase(_queue.begin());
      Scene* s = _world.FindScene(op->_sceneName);
      if (!s) {
        Log::Warning("[Scenes] Unload of \"" + op->_sceneName + "\", which is not loaded");
        Finish(*op, false);
        continue;
      }
      _world.UnloadSceneNow(s);
      Finish(*op, true);
    }
  }
}

}  // namespace mb
