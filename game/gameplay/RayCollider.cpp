// The player's ground probe.
#include "game/gameplay/RayCollider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/base/TagsAndLayers.h"
#include "game/gameplay/PlayerController.h"

namespace mallowby {

mb::Vec3 RayCollider::ProbePoint() const { return GetTransform().Position() + mb::Vec3{0, 1, 0}; }

void RayCollider::Start() {
  // Seeds the sweep with the real starting point. Left at its default of (0, 0, 0), the first
  // LateUpdate would sweep from the world origin and could report ground the blob never crossed.
  _lastPos = ProbePoint();
  auto* physics = GetWorld().Get<mb::PhysicsWorld>();
  _layerMask = physics ? physics->LayerMask(layers::kGround) : 0;
  if (_layerMask == 0) mb::Log::Error("[RayCollider] No physics world or no layer \"Ground\": the blob never lands");
}

void RayCollider::LateUpdate() {
  const mb::Vec3 p = ProbePoint();
  const float s = std::fabs(GetTransform().LocalScale().x);
  auto* physics = GetWorld().Get<mb::PhysicsWorld>();
  if (physics && _layerMask != 0) {
    const mb::Vec3 path = p - _lastPos;
    const float distance = path.Length();
    // On a frame without movement the distance is 0, so the division is skipped and the cast gets
    // a zero direction.
    const mb::Vec3 direction = distance > 0 ? path * (1 / distance) : mb::Vec3{};
    const mb::Vec3 halfExtents{s * _defaultSpace.x, s * _defaultSpace.y, s * _defaultSpace.z};
    mb::BoxHit hit;
    if (physics->BoxCast(_lastPos, halfExtents, direction, distance, _layerMask, hit) && hit.collider) {
      if (auto* player = GetGameObject().GetComponentInParent<PlayerController>())
        player->OnGround(hit.collider->GetGameObject());
    }
  }
  // Stored on each frame, hit or not, so successive sweeps join end to end. The value is the point
  // read before OnGround ran.
  _lastPos = p;
}

}  // namespace mallowby
