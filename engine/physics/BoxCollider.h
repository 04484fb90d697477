// A box volume: centre and size in the owner's local space, following its transform (position,
// rotation, scale, parents). Rotated boxes are handled as their axis-aligned bounds.
// Scene files set the fields "center", "size" and "isTrigger".
#pragma once

#include "engine/physics/Collider.h"

namespace mb {

class BoxCollider : public Collider {
 public:
  Vec3 Center() const { return _center; }
  void SetCenter(Vec3 center);
  Vec3 Size() const { return _size; }
  // Negative components are taken as their magnitude.
  void SetSize(Vec3 size);

  static void Describe(TypeBuilder<BoxCollider>& t);  // the scene-file fields

 protected:
  Bounds ComputeBounds(const Mat4& localToWorld) const override;

 private:
  Vec3 _center{0, 0, 0};
  Vec3 _size{1, 1, 1};
};

}  // namespace mb
