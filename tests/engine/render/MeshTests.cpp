// Built-in meshes: closed surfaces, outward winding, unit normals and unit size.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/Mesh.h"

namespace {

using mb::MeshBuilder;
using mb::MeshData;
using mb::MeshKind;
using mb::Vec3;

using Key = std::tuple<long, long, long>;
// Rounds each coordinate to a ten-thousandth, so vertices that are stored twice at one place, with
// different normals or uvs, get one key: 0.5 and 0.50001 both become 5000.
Key KeyOf(Vec3 p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

// Directed edges between welded positions; a closed, consistently wound surface has every edge once
// in each direction.
bool IsClosed(const MeshData& m, std::string& why) {
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t i = 0; i < m.indices.size(); i += 3)
    for (int e = 0; e < 3; ++e) {
      Key a = KeyOf(m.vertices[m.indices[i + e]].position), b = KeyOf(m.vertices[m.indices[i + (e + 1) % 3]].position);
      // An edge whose ends weld to one key belongs to a collapsed triangle, as at a pole. Counted,
      // {a, a} would be its own reverse and fail as soon as two such triangles met there.
      if (a != b) ++edges[{a, b}];
    }
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    // A missing reverse means a hole or a neighbour wound the other way; a count of 2 means two
    // triangles run along the edge in the same direction.
    if (count != 1 || back == edges.end() || back->second != 1) {
      why = "edge used " + std::to_string(count) + " times, reverse " +
            std::to_string(back == edges.end() ? 0 : back->second);
      return false;
    }
  }
  return true;
}

// `min` and `max` are the exact extents and `minTriangles` the least count at full detail; the
// coarse mesh isn't held to either.
struct KindCase {
  MeshKind kind;
  bool closed;
  size_t minTriangles;
  Vec3 min, max;
};
// Test listings print the kind, not the raw bytes (whose padding differs from build to build).
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << mb::EnumNames<MeshKind>::names[static_cast<int>(c.kind)];
}

class EveryMesh : public ::testing::TestWithParam<KindCase> {};

TEST_P(EveryMesh, IsWellFormedUnitSizedAndFacesOutwardAtEitherDetail) {
  const KindCase& c = GetParam();
  size_t fullTriangles = 0;
  // Full has to come first: the coarse pass compares its triangle count with `fullTriangles`.
  for (mb::MeshDetail detail : {mb::MeshDetail::Full, mb::MeshDetail::Coarse}) {
    SCOPED_TRACE(detail == mb::MeshDetail::Full ? "full" : "coarse");
    MeshData m = MeshBuilder::Build(c.kind, detail);
    if (detail == mb::MeshDetail::Full) {
      ASSERT_GE(m.TriangleCount(), c.minTriangles);
      fullTriangles = m.TriangleCount();
    } else if (MeshBuilder::HasCoarseDetail(c.kind)) {
      EXPECT_LT(m.TriangleCount(), fullTriangles);
    }
    ASSERT_GT(m.TriangleCount(), 0u);
    ASSERT_EQ(m.indices.size() % 3, 0u);
    // An ASSERT, as the code below looks vertices up through these indices and an EXPECT would
    // carry on and read out of range.
    for (uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());

    Vec3 lo = m.vertices[0].position, hi = lo;
    for (const mb::MeshVertex& v : m.vertices) {
      EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
      lo = mb::Min(lo, v.position);
      hi = mb::Max(hi, v.position);
    }
    mb::Bounds b = MeshBuilder::LocalBounds(c.kind);
    for (int a = 0; a < 3; ++a) {
      // A coarse mesh may fall short of the full extents, but must still lie within the one
      // LocalBounds that serves both details.
      if (detail == mb::MeshDetail::Full) {
        EXPECT_NEAR(lo[a], c.min[a], 1e-3f) << "axis " << a;
        EXPECT_NEAR(hi[a], c.max[a], 1e-3f) << "axis " << a;
      }
      EXPECT_GE(lo[a], b.min[a] - 1e-5f);
      EXPECT_LE(hi[a], b.max[a] + 1e-5f);
    }

    // GL culls clockwise triangles: seen from outside each one must turn counter-clockwise, which in
    // our left-handed space means its cross product points against the vertex normals.
    int against = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      const auto &p0 = m.vertices[m.indices[i]], &p1 = m.vertices[m.indices[i + 1]], &p2 = m.vertices[m.indices[i + 2]];
      Vec3 n = p0.normal + p1.normal + p2.normal;
      // Only the sign counts, so the summed normals stay unnormalised. For (0,0,0), (1,0,0),
      // (1,1,0) with normals (0,0,-1) the cross product is (0,0,1) and the dot -3: correct.
      // Collapsed triangles give 0 and pass.
      if (mb::Dot(mb::Cross(p1.position - p0.position, p2.position - p0.position), n) > 0) ++against;
    }
    EXPECT_EQ(against, 0);

    if (c.closed) {
      std::string why;
      EXPECT_TRUE(IsClosed(m, why)) << why;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryMesh,
    ::testing::Values(KindCase{MeshKind::Box, true, 12, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      KindCase{MeshKind::Sphere, true, 200, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      KindCase{MeshKind::Plane, false, 2, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
                      KindCase{MeshKind::Cylinder, true, 60, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                      KindCase{MeshKind::Disc, true, 60, {-0.5f, -0.5f, -0.06f}, {0.5f, 0.5f, 0.06f}},
                      KindCase{MeshKind::Star, true, 40, {-0.4755f, -0.4045f, -0.16f}, {0.4755f, 0.5f, 0.16f}},
                      KindCase{MeshKind::Blob, true, 400, {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},
                      KindCase{MeshKind::Cone, true, 50, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}),
    [](const ::testing::TestParamInfo<KindCase>& p) {
      // gtest needs these names to be unique and free of spaces and punctuation.
      return std::string(mb::EnumNames<MeshKind>::names[static_cast<int>(p.param.kind)]);
    });

TEST(BlobMesh, IsSmoothEverywhereAndRestsOnAFlatBase) {
  MeshData m = MeshBuilder::Build(MeshKind::Blob);
  // Smooth: every copy of a position (seam, poles) carries the same normal.
  std::map<Key, Vec3> normalAt;
  for (const mb::MeshVertex& v : m.vertices) {
    // emplace keeps the first normal stored for a position, so later copies are compared with that
    // one.
    auto [it, fresh] = normalAt.emplace(KeyOf(v.position), v.normal);
    if (!fresh) {
      EXPECT_NEAR((it->second - v.normal).Length(), 0.0f, 1e-4f);
    }
  }
  // Flatter base than a sphere's: a wide ring near the ground still faces almost straight down,
  // while the top stays round.
  float flatRadius = 0, roundTop = 0;
  for (const mb::MeshVertex& v : m.vertices) {
    float r = std::hypot(v.position.x, v.position.z);
    // On a sphere of radius 0.5, normals this steep reach only 0.5 * sqrt(1 - 0.95²), about 0.156,
    // from the axis. The base must therefore pass 0.25, while a sphere-like top stays below 0.2.
    if (v.normal.y < -0.95f) flatRadius = std::max(flatRadius, r);
    if (v.normal.y > 0.95f) roundTop = std::max(roundTop, r);
  }
  EXPECT_GT(flatRadius, 0.25f);
  EXPECT_LT(roundTop, 0.2f);
}

TEST(FacePatch, LooksTowardsMinusZAndBendsBackAtItsRim) {
  MeshData m = MeshBuilder::FacePatch();
  ASSERT_FALSE(m.indices.empty());
  // Both start at values that fail the checks at the end, so a patch with no centre or rim vertex
  // can't pass.
  float centreZ = 1, rimZ = -1;
  for (const mb::MeshVertex& v : m.vertices) {
    EXPECT_LT(v.normal.z, 0);
    // The uv is the position shifted by half a unit: x from -0.5 to 0.5 maps to 0 to 1.
    EXPECT_NEAR(v.uv.x, v.position.x + 0.5f, 1e-5f);
    EXPECT_NEAR(v.uv.y, v.position.y + 0.5f, 1e-5f);
    if (std::fabs(v.position.x) < 1e-4f && std::fabs(v.position.y) < 1e-4f) centreZ = v.position.z;
    if (std::fabs(v.position.x) > 0.49f) rimZ = std::max(rimZ, v.position.z);
  }
  EXPECT_NEAR(centreZ, 0, 1e-5f);
  EXPECT_GT(rimZ, 0.1f);
}

}  // namespace
