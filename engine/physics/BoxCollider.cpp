// BoxCollider: world bounds of a transformed box and its scene-file registration.
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Serialization.h"

namespace mb {

void BoxCollider::Describe(TypeBuilder<BoxCollider>& t) {
  t.Field("center", &BoxCollider::_center);
  t.Field("size", &BoxCollider::_size);
  t.Field("isTrigger", &BoxCollider::_isTrigger);
}

Bounds BoxCollider::ComputeBounds(const Mat4& m) const {
  Vec3 h{std::fabs(_size.x) * 0.5f, std::fabs(_size.y) * 0.5f, std::fabs(_size.z) * 0.5f};
  Vec3 c = m.MultiplyPoint(_center);
  // Extents of the transformed box: each world axis gathers the magnitudes of the local axes on it.
  Vec3 e;
  for (int row = 0; row < 3; ++row)
    e[row] = std::fabs(m.m[0][row]) * h.x + std::fabs(m.m[1][row]) * h.y + std::fabs(m.m[2][row]) * h.z;
  return {c - e, c + e};
}

void BoxCollider::SetCenter(Vec3 center) {
  if (center == _center) return;
  _center = center;
  ShapeChanged();
}

void BoxCollider::SetSize(Vec3 size) {
  if (size == _size) return;
  _size = size;
  ShapeChanged();
}

}  // namespace mb
