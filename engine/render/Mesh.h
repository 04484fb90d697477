// Built-in meshes, generated on the CPU: primitives, a disc and a soft body. Every mesh is unit sized:
// it fits a 1 x 1 x 1 box, so an object's scale is its size in world units. The disc's faces and the
// soft body's proportions come from parameters (MeshShapes): the engine's own are plain, a game sets
// its look through RenderArt.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Bounds.h"  // one box type for the engine: meshes and colliders share it

namespace mb {

// Box, Sphere and Cylinder are centred on the origin; Cylinder stands along y. Plane is a 1 x 1 square
// in the xz plane facing +y. Disc and Star (a star prism) face -z, towards a camera behind the course,
// and spin naturally about y. Blob, a soft body, stands on the origin (base at y = 0, top at y = 1) so
// that scaling its y squashes it against the ground.
enum class MeshKind : uint8_t { Box, Sphere, Plane, Cylinder, Disc, Star, Blob, Cone, Count };

template <class E>
struct EnumNames;
template <>
struct EnumNames<MeshKind> {
  static constexpr const char* names[] = {"Box", "Sphere", "Plane", "Cylinder", "Disc", "Star", "Blob", "Cone"};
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

// A ring of a disc face, from the rim inward: its radius (of the disc's 0.5) and how far it stands
// from the disc's middle plane (at most halfThickness).
struct DiscRing {
  float radius;
  float depth;
};
// Disc: a cylinder along z, 1 across. Without rings its faces are flat; rings shape them (a raised
// rim, a bevel, a recess). Each band between rings has its own flat normal, so bevels read as edges.
struct DiscShape {
  float halfThickness = 0.06f;
  std::vector<DiscRing> faceRings;
};
// Blob: a dome over a flatter base, widest (0.5 across) at baseHeight. The base's profile is a
// superellipse of exponent baseExponent: 1 is round, smaller sags flatter onto the ground.
struct BlobShape {
  float baseHeight = 0.5f;
  float baseExponent = 0.5f;
};
struct MeshShapes {
  DiscShape disc;
  BlobShape blob;
};

class MeshBuilder {
 public:
  static MeshData Build(MeshKind kind, MeshDetail detail = MeshDetail::Full, const MeshShapes& shapes = {});
  static bool HasCoarseDetail(MeshKind kind) {
    return kind == MeshKind::Sphere || kind == MeshKind::Cylinder || kind == MeshKind::Disc || kind == MeshKind::Blob ||
           kind == MeshKind::Cone;
  }
  // A face decal: a unit square in the xy plane facing -z whose rim bends back (+z) like the front of
  // a round body, uv (0, 0) bottom-left.
  static MeshData FacePatch();
  // The box every vertex of Build(kind) lies in (at either detail), with the engine's shapes; with
  // other shapes: Build them and measure (RenderArt keeps those boxes).
  static Bounds LocalBounds(MeshKind kind);
  static Bounds Measure(const MeshData& mesh);
};

}  // namespace mb
