// The contact forwarder of the player's contact volume.
#include "game/gameplay/PlayerColliderController.h"

#include "engine/core/GameObject.h"
#include "game/gameplay/PlayerController.h"

namespace mallowby {

// Relays trigger contacts to the player that owns the contact volume. The owner is looked up on
// each contact, and without one the contact is dropped.
void PlayerColliderController::OnTriggerEnter(mb::Collider& other) {
  if (auto* player = GetGameObject().GetComponentInParent<PlayerController>()) player->HandleTriggerEnter(other);
}

void PlayerColliderController::OnTriggerExit(mb::Collider& other) {
  if (auto* player = GetGameObject().GetComponentInParent<PlayerController>()) player->HandleTriggerExit(other);
}

}  // namespace mallowby
