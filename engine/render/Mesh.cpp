// Generation of the built-in meshes. Winding is fixed up at the end from the vertex normals, so each
// generator only has to get positions and normals right.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>

namespace mb {

namespace {

constexpr float kTau = 2 * kPi;

class Writer {
 public:
  explicit Writer(MeshData& mesh) : _mesh(mesh) {}
  uint16_t Vertex(Vec3 p, Vec3 n, Vec2 uv) {
    _mesh.vertices.push_back({p, n.Normalized(), uv});
    return static_cast<uint16_t>(_mesh.vertices.size() - 1);
  }
  void Triangle(uint16_t a, uint16_t b, uint16_t c) {
    _mesh.indices.push_back(a);
    _mesh.indices.push_back(b);
    _mesh.indices.push_back(c);
  }
  void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }

 private:
  MeshData& _mesh;
};

// Our view space is left-handed with GL's counter-clockwise front faces, so a triangle seen from
// outside has Cross(b - a, c - a) pointing into the surface.
void OrientFromNormals(MeshData& m) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.vertices[m.indices[i]].position;
    const Vec3& b = m.vertices[m.indices[i + 1]].position;
    const Vec3& c = m.vertices[m.indices[i + 2]].position;
    Vec3 n = m.vertices[m.indices[i]].normal + m.vertices[m.indices[i + 1]].normal + m.vertices[m.indices[i + 2]].normal;
    if (Dot(Cross(b - a, c - a), n) > 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
  }
}

// Area-weighted smooth normals shared by every vertex at the same position (seams and poles), turned
// outward: the generators are convex enough that outward means away from the centroid on the whole.
void SmoothNormals(MeshData& m) {
  using Key = std::tuple<long, long, long>;
  auto keyOf = [](Vec3 p) {
    return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  std::map<Key, Vec3> sums;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.vertices[m.indices[i]].position;
    const Vec3& b = m.vertices[m.indices[i + 1]].position;
    const Vec3& c = m.vertices[m.indices[i + 2]].position;
    Vec3 n = Cross(b - a, c - a);
    for (const Vec3* p : {&a, &b, &c}) sums[keyOf(*p)] += n;
  }
  Vec3 centroid;
  for (const MeshVertex& v : m.vertices) centroid += v.position / static_cast<float>(m.vertices.size());
  float outward = 0;
  for (MeshVertex& v : m.vertices) {
    v.normal = sums[keyOf(v.position)].Normalized();
    outward += Dot(v.normal, v.position - centroid);
  }
  if (outward < 0)
    for (MeshVertex& v : m.vertices) v.normal = -v.normal;
}

MeshData BuildBox() {
  MeshData m;
  Writer w(m);
  struct Face {
    Vec3 n, u, v;
  };
  const Face faces[] = {
      {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
      {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
  };
  for (const Face& f : faces) {
    Vec3 c = f.n * 0.5f;
    uint16_t a = w.Vertex(c - f.u * 0.5f - f.v * 0.5f, f.n, {0, 0});
    uint16_t b = w.Vertex(c + f.u * 0.5f - f.v * 0.5f, f.n, {1, 0});
    uint16_t d = w.Vertex(c + f.u * 0.5f + f.v * 0.5f, f.n, {1, 1});
    uint16_t e = w.Vertex(c - f.u * 0.5f + f.v * 0.5f, f.n, {0, 1});
    w.Quad(a, b, d, e);
  }
  return m;
}

// A latitude-longitude surface of revolution: `profile(t)` gives (radius, y) for t in [0, 1] from the
// bottom pole to the top pole. Rows at the poles collapse to a point, so their quads become triangles.
template <class Profile>
MeshData BuildRevolved(int rings, int segments, Profile profile) {
  MeshData m;
  Writer w(m);
  for (int r = 0; r <= rings; ++r) {
    float t = static_cast<float>(r) / rings;
    Vec2 p = profile(t);
    // The poles are one point: cos(pi / 2) in floats is not quite 0, and a steep profile makes more of it.
    if (r == 0 || r == rings) p.x = 0;
    for (int s = 0; s <= segments; ++s) {
      float u = static_cast<float>(s) / segments;
      float a = u * kTau;
      Vec3 pos{std::sin(a) * p.x, p.y, -std::cos(a) * p.x};
      w.Vertex(pos, pos, {u, t});  // normals replaced below
    }
  }
  int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      auto i0 = static_cast<uint16_t>(r * row + s), i1 = static_cast<uint16_t>(i0 + 1);
      auto i2 = static_cast<uint16_t>(i0 + row), i3 = static_cast<uint16_t>(i1 + row);
      if (r != 0) w.Triangle(i0, i1, i3);
      if (r != rings - 1) w.Triangle(i0, i3, i2);
    }
  SmoothNormals(m);
  return m;
}

MeshData BuildSphere(bool coarse) {
  return BuildRevolved(coarse ? 10 : 14, coarse ? 18 : 28, [](float t) {
    float phi = (t - 0.5f) * kPi;
    return Vec2{0.5f * std::cos(phi), 0.5f * std::sin(phi)};
  });
}

float SignedPow(float v, float e) { return std::copysign(std::pow(std::fabs(v), e), v); }

// A dome over a superelliptic base.
MeshData BuildBlob(bool coarse, const BlobShape& shape) {
  const float baseHeight = std::clamp(shape.baseHeight, 0.05f, 0.95f), domeHeight = 1 - baseHeight;
  const float baseExponent = std::clamp(shape.baseExponent, 0.05f, 1.0f);
  return BuildRevolved(coarse ? 12 : 20, coarse ? 22 : 36, [=](float t) {
    float phi = (t - 0.5f) * kPi;
    if (phi >= 0) return Vec2{0.5f * std::cos(phi), baseHeight + domeHeight * std::sin(phi)};
    return Vec2{0.5f * SignedPow(std::cos(phi), baseExponent),
                baseHeight + baseHeight * SignedPow(std::sin(phi), baseExponent)};
  });
}

// A cylinder along `axis` (y or z) with caps made of concentric rings (radius, offset along the axis
// from the centre); each ring band gets its own flat normal, so bevels read as hard edges.
MeshData BuildTurned(bool alongZ, int segments, float halfLength, const std::vector<DiscRing>& cap) {
  MeshData m;
  Writer w(m);
  auto place = [alongZ](float x, float y, float axial) { return alongZ ? Vec3{x, y, axial} : Vec3{x, axial, y}; };
  auto dir = [&](int s) {
    float a = static_cast<float>(s) / segments * kTau;
    return Vec2{std::cos(a), std::sin(a)};
  };
  // Side band.
  for (int s = 0; s <= segments; ++s) {
    Vec2 d = dir(s);
    Vec3 n = place(d.x, d.y, 0);
    float u = static_cast<float>(s) / segments;
    w.Vertex(place(d.x * 0.5f, d.y * 0.5f, -halfLength), n, {u, 0});
    w.Vertex(place(d.x * 0.5f, d.y * 0.5f, halfLength), n, {u, 1});
  }
  for (int s = 0; s < segments; ++s) {
    auto i = static_cast<uint16_t>(s * 2);
    w.Quad(i, static_cast<uint16_t>(i + 2), static_cast<uint16_t>(i + 3), static_cast<uint16_t>(i + 1));
  }
  // Caps: rings from the rim inward, then a fan to the centre.
  for (float side : {-1.0f, 1.0f}) {
    Vec3 axisN = place(0, 0, side);
    float prevR = 0.5f, prevD = halfLength;
    for (size_t k = 0; k <= cap.size(); ++k) {
      float r = k < cap.size() ? cap[k].radius : 0.0f;
      float d = k < cap.size() ? cap[k].depth : (cap.empty() ? halfLength : cap.back().depth);
      // The band between (prevR, prevD) and (r, d): its normal tilts outward when the cap sinks inward.
      float dr = prevR - r, dd = prevD - d;
      for (int s = 0; s < segments; ++s) {
        Vec2 d0 = dir(s), d1 = dir(s + 1), dm = dir(s) + dir(s + 1);
        dm = dm / dm.Length();
        Vec3 radialN = place(dm.x, dm.y, 0);
        Vec3 n = (axisN * dr - radialN * dd).Normalized();
        if (n.SqrLength() < 0.5f) n = axisN;
        auto uvOf = [](Vec2 dd2, float rr) { return Vec2{0.5f + dd2.x * rr, 0.5f + dd2.y * rr}; };
        uint16_t a = w.Vertex(place(d0.x * prevR, d0.y * prevR, side * prevD), n, uvOf(d0, prevR));
        uint16_t b = w.Vertex(place(d1.x * prevR, d1.y * prevR, side * prevD), n, uvOf(d1, prevR));
        if (r <= 0) {
          uint16_t c = w.Vertex(place(0, 0, side * d), n, {0.5f, 0.5f});
          w.Triangle(a, b, c);
        } else {
          uint16_t c = w.Vertex(place(d1.x * r, d1.y * r, side * d), n, uvOf(d1, r));
          uint16_t e = w.Vertex(place(d0.x * r, d0.y * r, side * d), n, uvOf(d0, r));
          w.Quad(a, b, c, e);
        }
      }
      prevR = r;
      prevD = d;
    }
  }
  return m;
}

// A cone standing on y = -0.5 with its tip at y = +0.5 and a base of radius 0.5: smooth side
// normals (each tip vertex takes its own segment's normal) and a flat base.
MeshData BuildCone(int segments) {
  MeshData m;
  Writer w(m);
  const float slope = 0.5f;  // radius over height: the side normal leans up by this much
  for (int s = 0; s < segments; ++s) {
    float a0 = static_cast<float>(s) / segments * kTau, a1 = static_cast<float>(s + 1) / segments * kTau;
    float am = (a0 + a1) * 0.5f;
    Vec3 n0 = Vec3{std::cos(a0), slope, std::sin(a0)}.Normalized();
    Vec3 n1 = Vec3{std::cos(a1), slope, std::sin(a1)}.Normalized();
    Vec3 nm = Vec3{std::cos(am), slope, std::sin(am)}.Normalized();
    float u0 = static_cast<float>(s) / segments, u1 = static_cast<float>(s + 1) / segments;
    uint16_t b0 = w.Vertex({std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f}, n0, {u0, 0});
    uint16_t b1 = w.Vertex({std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f}, n1, {u1, 0});
    uint16_t tip = w.Vertex({0, 0.5f, 0}, nm, {(u0 + u1) * 0.5f, 1});
    w.Triangle(b0, tip, b1);
    Vec3 down{0, -1, 0};
    uint16_t c0 = w.Vertex({std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f}, down, {0.5f + std::cos(a0) * 0.5f, 0.5f + std::sin(a0) * 0.5f});
    uint16_t c1 = w.Vertex({std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f}, down, {0.5f + std::cos(a1) * 0.5f, 0.5f + std::sin(a1) * 0.5f});
    uint16_t centre = w.Vertex({0, -0.5f, 0}, down, {0.5f, 0.5f});
    w.Triangle(c0, c1, centre);
  }
  return m;
}

MeshData BuildPlane() {
  MeshData m;
  Writer w(m);
  Vec3 n{0, 1, 0};
  uint16_t a = w.Vertex({-0.5f, 0, -0.5f}, n, {0, 0});
  uint16_t b = w.Vertex({0.5f, 0, -0.5f}, n, {1, 0});
  uint16_t c = w.Vertex({0.5f, 0, 0.5f}, n, {1, 1});
  uint16_t d = w.Vertex({-0.5f, 0, 0.5f}, n, {0, 1});
  w.Quad(a, b, c, d);
  return m;
}

// Five points, faceted front and back that rise to the centre like a cut gem.
MeshData BuildStar() {
  constexpr int kPoints = 5;
  constexpr float kOuter = 0.5f, kInner = 0.5f * 0.46f, kRim = 0.08f, kPeak = 0.16f;
  MeshData m;
  Writer w(m);
  std::array<Vec2, kPoints * 2> rim;
  for (int i = 0; i < kPoints * 2; ++i) {
    float a = static_cast<float>(i) / (kPoints * 2) * kTau;
    float r = (i % 2 == 0) ? kOuter : kInner;
    rim[static_cast<size_t>(i)] = {std::sin(a) * r, std::cos(a) * r};
  }
  auto uvOf = [](Vec2 p) { return Vec2{p.x + 0.5f, p.y + 0.5f}; };
  for (float side : {-1.0f, 1.0f}) {
    Vec3 peak{0, 0, side * kPeak};
    for (size_t i = 0; i < rim.size(); ++i) {
      Vec2 p0 = rim[i], p1 = rim[(i + 1) % rim.size()];
      Vec3 a{p0.x, p0.y, side * kRim}, b{p1.x, p1.y, side * kRim};
      Vec3 n = Cross(b - a, peak - a).Normalized();
      if (Dot(n, Vec3{0, 0, side}) < 0) n = -n;
      w.Triangle(w.Vertex(a, n, uvOf(p0)), w.Vertex(b, n, uvOf(p1)), w.Vertex(peak, n, {0.5f, 0.5f}));
    }
  }
  for (size_t i = 0; i < rim.size(); ++i) {
    Vec2 p0 = rim[i], p1 = rim[(i + 1) % rim.size()];
    Vec2 e = p1 - p0;
    Vec3 n = Vec3{e.y, -e.x, 0}.Normalized();
    if (Dot(n, Vec3{p0.x + p1.x, p0.y + p1.y, 0}) < 0) n = -n;
    uint16_t a = w.Vertex({p0.x, p0.y, -kRim}, n, {0, 0});
    uint16_t b = w.Vertex({p1.x, p1.y, -kRim}, n, {1, 0});
    uint16_t c = w.Vertex({p1.x, p1.y, kRim}, n, {1, 1});
    uint16_t d = w.Vertex({p0.x, p0.y, kRim}, n, {0, 1});
    w.Quad(a, b, c, d);
  }
  return m;
}

}  // namespace

MeshData MeshBuilder::Build(MeshKind kind, MeshDetail detail, const MeshShapes& shapes) {
  const bool coarse = detail == MeshDetail::Coarse;
  MeshData m;
  switch (kind) {
    case MeshKind::Box: m = BuildBox(); break;
    case MeshKind::Sphere: m = BuildSphere(coarse); break;
    case MeshKind::Plane: m = BuildPlane(); break;
    case MeshKind::Cylinder: m = BuildTurned(false, coarse ? 16 : 28, 0.5f, {}); break;
    case MeshKind::Disc: {
      const DiscShape& d = shapes.disc;
      const float half = std::clamp(d.halfThickness, 0.001f, 0.5f);
      std::vector<DiscRing> rings;
      for (const DiscRing& r : d.faceRings)
        rings.push_back({std::clamp(r.radius, 0.0f, 0.5f), std::clamp(r.depth, -half, half)});
      m = BuildTurned(true, coarse ? 20 : 36, half, rings);
      break;
    }
    case MeshKind::Star: m = BuildStar(); break;
    case MeshKind::Cone: m = BuildCone(coarse ? 14 : 28); break;
    case MeshKind::Blob:
      m = BuildBlob(coarse, shapes.blob);
      break;
    case MeshKind::Count: break;
  }
  OrientFromNormals(m);
  return m;
}

MeshData MeshBuilder::FacePatch() {
  // Curvature close to the front of a unit Blob seen through a face scaled about 0.55.
  constexpr int kCells = 8;
  constexpr float kBendX = 0.9f, kBendY = 1.3f;
  MeshData m;
  Writer w(m);
  for (int j = 0; j <= kCells; ++j)
    for (int i = 0; i <= kCells; ++i) {
      float u = static_cast<float>(i) / kCells, v = static_cast<float>(j) / kCells;
      float x = u - 0.5f, y = v - 0.5f;
      float z = x * x / (2 * kBendX) + y * y / (2 * kBendY);
      w.Vertex({x, y, z}, Vec3{x / kBendX, y / kBendY, -1}, {u, v});
    }
  for (int j = 0; j < kCells; ++j)
    for (int i = 0; i < kCells; ++i) {
      auto a = static_cast<uint16_t>(j * (kCells + 1) + i);
      auto b = static_cast<uint16_t>(a + 1), c = static_cast<uint16_t>(a + kCells + 2), d = static_cast<uint16_t>(a + kCells + 1);
      w.Quad(a, b, c, d);
    }
  OrientFromNormals(m);
  return m;
}

Bounds MeshBuilder::Measure(const MeshData& mesh) {
  if (mesh.vertices.empty()) return {};
  Bounds b{mesh.vertices[0].position, mesh.vertices[0].position};
  for (const MeshVertex& v : mesh.vertices) {
    b.min = Min(b.min, v.position);
    b.max = Max(b.max, v.position);
  }
  return b;
}

Bounds MeshBuilder::LocalBounds(MeshKind kind) {
  static const std::array<Bounds, static_cast<size_t>(MeshKind::Count)> table = [] {
    std::array<Bounds, static_cast<size_t>(MeshKind::Count)> t{};
    for (size_t k = 0; k < t.size(); ++k) t[k] = Measure(Build(static_cast<MeshKind>(k)));
    return t;
  }();
  size_t i = static_cast<size_t>(kind);
  return i < table.size() ? table[i] : Bounds{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
}

}  // namespace mb
