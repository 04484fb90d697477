// The player's ground probe: once per frame, after all objects moved, sweeps a flat horizontal square
// (half side = the probe object's local x-scale) from last frame's probe point to this frame's and
// reports the first "Ground" collider crossed to the PlayerController on this object or its nearest
// ancestor. Sweeping the whole path finds ground thinner than one frame's fall (the long leg of a fall
// moves about 300 units in 0.5 s). The probe point is the object's position raised by one unit.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mallowby {

class RayCollider final : public mb::Component {
 public:
  void Start() override;
  void LateUpdate() override;

  mb::Vec3 LastPos() const { return _lastPos; }

 private:
  mb::Vec3 ProbePoint() const;

  mb::Vec3 _lastPos{0, 0, 0};
  uint32_t _layerMask = 0;
  mb::Vec3 _defaultSpace{1, 0, 1};
};

}  // namespace mallowby
