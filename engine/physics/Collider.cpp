// Collider: registration with the physics world follows OnEnable / OnDisable.
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace mb {

// Keeps the physics world informed of enabling, disabling, shape and trigger changes; _physics,
// set by Register and cleared by Unregister, decides whether there is a world to tell.
Bounds Collider::WorldBounds() const { return ComputeBounds(GetTransform().LocalToWorld()); }

void Collider::SetTrigger(bool trigger) {
  if (_isTrigger == trigger) return;
  _isTrigger = trigger;
  if (_physics) _physics->Changed(*this);
}

void Collider::ShapeChanged() {
  if (_physics) _physics->Changed(*this);
}

void Collider::OnEnable() {
  if (_physics) return;
  // Without the service the collider stays unattached until a PhysicsWorld is constructed and
  // collects it.
  if (PhysicsWorld* physics = GetWorld().Get<PhysicsWorld>()) physics->Register(*this);
}

void Collider::OnDisable() {
  if (_physics) _physics->Unregister(*this);
}

}  // namespace mb
