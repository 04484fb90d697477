// Sits on the player's contact volume (tag "Player") and hands its trigger contacts, unchanged, to the
// PlayerController on this object or its nearest ancestor: entering to HandleTriggerEnter, leaving
// to HandleTriggerExit.
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

class PlayerColliderController final : public mb::Component {
 public:
  void OnTriggerEnter(mb::Collider& other) override;
  void OnTriggerExit(mb::Collider& other) override;
};

}  // namespace mallowby
