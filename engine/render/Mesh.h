// Built-in meshes, generated on the CPU: the primitives the course is made of and the soft jelly body.
// Every mesh is unit sized: it fits a 1 x 1 x 1 box, so an object's scale is its size in world units.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"  // one box type for the engine: meshes and colliders share it

namespace mb {

// Box, Sphere and Cylinder are centred on the origin; Cylinder stands along y. Plane is a 1 x 1 square
// in the xz plane facing +y. Disc (a coin) and Star (a star prism) face -z, towards a camera behind
// the course, and spin naturally about y. Blob stands on the origin (base at y = 0, top at y = 1) so
// that scaling its y squashes it against the ground.
enum class MeshKind : uint8_t { Box, Sphere, Plane, Cylinder, Disc, Star, Blob, Count };

template <class E>
struct EnumNames;
template <>
struct EnumNames<MeshKind> {
  static constexpr const char* names[] = {"Box", "Sphere", "Plane", "Cylinder", "Disc", "Star", "Blob"};
};

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
  size_t TriangleCount() const { return indices.size() / 3; }
};


// Round meshes come in two tessellations; the renderer draws the coarse one where an object's
// silhouette is small enough that its outline still looks round. Box, Plane and Star have one.
enum class MeshDetail : uint8_t { Full, Coarse, Count };

class MeshBuilder {
 public:
  static MeshData Build(MeshKind kind, MeshDetail detail = MeshDetail::Full);
  static bool HasCoarseDetail(MeshKind kind) {
    return kind == MeshKind::Sphere || kind == MeshKind::Cylinder || kind == MeshKind::Disc || kind == MeshKind::Blob;
  }
  // A face decal: a unit square in the xy plane facing -z whose rim bends back (+z) like the front of
  // a round body, uv (0, 0) bottom-left.
  static MeshData FacePatch();
  // The box every vertex of Build(kind) lies in (at either detail).
  static Bounds LocalBounds(MeshKind kind);
};

}  // namespace mb
