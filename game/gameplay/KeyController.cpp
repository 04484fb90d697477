// Keys: removed when collected.
#include "game/gameplay/KeyController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace mallowby {

void KeyController::GetKey(mb::Transform&) { GetWorld().Destroy(&GetGameObject()); }

}  // namespace mallowby
