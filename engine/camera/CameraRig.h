// The world's camera registry: enabled cameras, virtual cameras and brains, kept in enable order so that
// choosing the live virtual camera and the main camera is a short scan without allocation.
//
// One rig per world, created by the first camera component that is enabled and owned by the world
// (through its frame-stage callback), so it outlives every component during teardown. Components add
// themselves in OnEnable and remove themselves in OnDisable; nothing else edits the lists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mb {

class World;
class Camera;
class CameraBrain;
class VirtualCamera;

class CameraRig {
 public:
  // The world's rig, created (and provided as a service) on first use.
  static CameraRig& Of(World& world);
  // The rig if one exists; never creates one (used while components go away).
  static CameraRig* Find(World& world);

  // The enabled virtual camera on an active object with the highest priority; among equal priorities,
  // the one enabled most recently. Null when none is enabled.
  VirtualCamera* LiveCamera() const;
  // The earliest-enabled Camera on an active object tagged "MainCamera", or null.
  Camera* MainCamera() const;
  size_t VirtualCameraCount() const { return _virtualCameras.size(); }

  // Brings every enabled brain to this frame's pose. The world calls it once a frame after all
  // LateUpdates, so that moves made by LateUpdates that ran after a brain (a ground snap) still reach
  // the picture; a brain's own LateUpdate has already advanced its blend, so this costs no time.
  void RefreshBrains();

  // Registration, from the components' OnEnable / OnDisable.
  void Add(VirtualCamera& camera);
  void Remove(VirtualCamera& camera);
  void Add(Camera& camera);
  void Remove(Camera& camera);
  void Add(CameraBrain& brain);
  void Remove(CameraBrain& brain);

  CameraRig();

 private:
  struct VirtualEntry {
    VirtualCamera* camera;
    uint64_t enableSerial;  // later enables win ties of priority
  };
  std::vector<VirtualEntry> _virtualCameras;
  std::vector<Camera*> _cameras;
  std::vector<CameraBrain*> _brains;
  uint64_t _nextSerial = 1;
};

}  // namespace mb
