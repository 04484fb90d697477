// A star: the first touch of the player's contact volume counts it once for the run; it then stays
// in place and spins fast for the rest of the level.
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

class StarController final : public mb::Component {
 public:
  // Picked up (it counts once).
  bool IsGot() const { return _isGot; }

  void OnTriggerEnter(mb::Collider& other) override;

 private:
  bool _isGot = false;
};

}  // namespace mallowby
