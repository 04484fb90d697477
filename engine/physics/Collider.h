// Base of every collision volume. A collider is a component: it takes part in the physics world of its
// World (the PhysicsWorld service) from OnEnable to OnDisable, so a collider that is disabled, or whose
// object is inactive in the hierarchy, takes part in nothing: no contacts, no query hits.
//
// Contacts are reported for pairs in which at least one collider is a trigger; two solid colliders
// never notify each other (there is no solid response in this engine) but both are found by queries.
// Colliders of the same object never touch each other. Moves of the transform (or of a parent) and
// layer changes of the object are found by the physics world itself, which polls them before its
// contact update at frame stage 2 and before every query; shape and trigger changes go through the
// setters, which tell it at once (the fields are written directly only by scene files, before wake).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"

namespace mb {

class PhysicsWorld;

class Collider : public Component {
 public:
  bool IsTrigger() const { return _isTrigger; }
  void SetTrigger(bool trigger);

  // World-space axis-aligned bounds of the volume for its transform as it is now (a rotated volume
  // is enclosed by its axis-aligned bounds).
  Bounds WorldBounds() const;
  // The physics world the collider is registered with; null while it takes part in nothing.
  PhysicsWorld* AttachedPhysics() const { return _physics; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Bounds of the volume under the owner's local-to-world matrix.
  virtual Bounds ComputeBounds(const Mat4& localToWorld) const = 0;
  // Subclasses call this whenever their shape changes.
  void ShapeChanged();

  bool _isTrigger = false;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* _physics = nullptr;
  uint32_t _proxy = 0xffffffffu;  // slot in the physics world
};

}  // namespace mb
