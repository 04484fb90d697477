// Axis-aligned bounds in world space: what the physics world keeps of every collider and what the
// queries test against. Closed intervals: boxes that only touch (or have no thickness) still overlap.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace mb {

struct Bounds {
  Vec3 min{};
  Vec3 max{};

  static Bounds FromCenterExtents(Vec3 center, Vec3 extents) { return {center - extents, center + extents}; }
  Vec3 Center() const { return (min + max) * 0.5f; }
  Vec3 Extents() const { return (max - min) * 0.5f; }
  Vec3 Size() const { return max - min; }
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  bool Contains(Vec3 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  Vec3 ClosestPoint(Vec3 p) const {
    return {std::clamp(p.x, min.x, max.x), std::clamp(p.y, min.y, max.y), std::clamp(p.z, min.z, max.z)};
  }
  bool IsFinite() const {
    return std::isfinite(min.x) && std::isfinite(min.y) && std::isfinite(min.z) && std::isfinite(max.x) &&
           std::isfinite(max.y) && std::isfinite(max.z);
  }
  bool operator==(const Bounds&) const = default;
};

}  // namespace mb
