// Keys: removed when collected.
#include "game/gameplay/KeyController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"

namespace mallowby {

MB_REGISTER_COMPONENT(KeyController, [](mb::TypeBuilder<KeyController>&) {});

void KeyController::GetKey(mb::Transform&) { GetWorld().Destroy(&GetGameObject()); }

}  // namespace mallowby
