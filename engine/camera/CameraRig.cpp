// The world's camera registry and the once-a-frame refresh of the brains.
#include "engine/camera/CameraRig.h"

#include <algorithm>
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace mb {

namespace {
// Room for every camera a level and the resident scene hold, so enabling one never allocates.
constexpr size_t kReserved = 16;

// Keeps the order of the remaining entries, which MainCamera depends on; a value not in the list
// changes nothing.
template <class T>
void EraseValue(std::vector<T*>& list, T* value) {
  list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

CameraRig::CameraRig() {
  _virtualCameras.reserve(kReserved);
  _cameras.reserve(kReserved);
  _brains.reserve(4);
}

CameraRig& CameraRig::Of(World& world) {
  if (CameraRig* rig = world.Get<CameraRig>()) return *rig;
  // The callback owns the rig: the world keeps its callbacks until after every scene is gone.
  auto rig = std::make_shared<CameraRig>();
  CameraRig* raw = rig.get();
  // The world's service entry is a plain pointer. The shared_ptr copied into the callback below is
  // what keeps the rig alive once this function returns.
  world.Provide<CameraRig>(raw);
  world.AddStageCallback(FrameStage::Late, [rig] { rig->RefreshBrains(); });
  return *raw;
}

CameraRig* CameraRig::Find(World& world) { return world.Get<CameraRig>(); }

VirtualCamera* CameraRig::LiveCamera() const {
  const VirtualEntry* best = nullptr;
  for (const VirtualEntry& e : _virtualCameras) {
    if (!e.camera->IsActiveAndEnabled()) continue;
    // With priorities 10, 10 and 5 and serials 3, 5 and 9, the entry with serial 5 wins: the
    // serial counts only between equal priorities.
    if (!best || e.camera->priority > best->camera->priority ||
        (e.camera->priority == best->camera->priority && e.enableSerial > best->enableSerial))
      best = &e;
  }
  return best ? best->camera : nullptr;
}

Camera* CameraRig::MainCamera() const {
  // The list is in enable order, so the first match is the earliest enabled.
  for (Camera* c : _cameras)
    if (c->IsActiveAndEnabled() && c->GetGameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

void CameraRig::RefreshBrains() {
  // Indexing with a fresh size check stays valid if a refresh makes the list grow, where iterators
  // could dangle.
  for (size_t i = 0; i < _brains.size(); ++i)
    if (_brains[i]->IsActiveAndEnabled()) _brains[i]->Refresh();
}

void CameraRig::Add(VirtualCamera& camera) {
  // Removing first prevents a duplicate entry, and the new serial makes a camera added again the
  // most recent of its priority.
  Remove(camera);
  _virtualCameras.push_back({&camera, _nextSerial++});
}

void CameraRig::Remove(VirtualCamera& camera) {
  _virtualCameras.erase(std::remove_if(_virtualCameras.begin(), _virtualCameras.end(),
                                       [&](const VirtualEntry& e) { return e.camera == &camera; }),
                        _virtualCameras.end());
}

void CameraRig::Add(Camera& camera) {
  // A camera added again moves to the back, behind those enabled before it.
  EraseValue(_cameras, &camera);
  _cameras.push_back(&camera);
}

void CameraRig::Remove(Camera& camera) { EraseValue(_cameras, &camera); }

void CameraRig::Add(CameraBrain& brain) {
  EraseValue(_brains, &brain);
  _brains.push_back(&brain);
}

void CameraRig::Remove(CameraBrain& brain) { EraseValue(_brains, &brain); }

}  // namespace mb
