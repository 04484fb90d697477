// A key object: collecting it removes it. Nothing in the game calls it yet; scene wiring may.
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

class KeyController final : public mb::Component {
 public:
  void GetKey(mb::Transform& player);
};

}  // namespace mallowby
