// A game's look through RenderArt: shaped discs and blobs, the face sheet, and the renderer picking
// both up.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/FaceSheet.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/Mesh.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/RenderArt.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

using mb::MeshBuilder;
using mb::MeshData;
using mb::MeshKind;
using mb::Vec2;
using mb::Vec3;

// Directed edges between welded positions: a closed, consistently wound surface uses each edge once in
// each direction.
bool IsClosed(const MeshData& m) {
  using Key = std::tuple<long, long, long>;
  // Welds points to a 1e-4 grid, so the copies along a seam count as one corner.
  auto key = [](Vec3 p) { return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; };
  std::map<std::pair<Key, Key>, int> edges;
  for (size_t i = 0; i < m.indices.size(); i += 3)
    for (size_t e = 0; e < 3; ++e) {
      Key a = key(m.vertices[m.indices[i + e]].position), b = key(m.vertices[m.indices[i + (e + 1) % 3]].position);
      if (a != b) ++edges[{a, b}];
    }
  for (const auto& [edge, count] : edges) {
    auto back = edges.find({edge.second, edge.first});
    // Every edge comes up as a map entry, so checking its reverse from here covers both
    // directions; a missing or repeated partner means a hole or a flipped triangle.
    if (count != 1 || back == edges.end() || back->second != 1) return false;
  }
  return true;
}

// Counts triangles whose cross product points along their summed vertex normals. In this
// left-handed space that means they wind clockwise seen from outside, so a good mesh gives 0; a
// triangle without area has a zero product and isn't counted.
int WoundAgainstNormals(const MeshData& m) {
  int against = 0;
  for (size_t i = 0; i < m.indices.size(); i += 3) {
    const auto &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]], &c = m.vertices[m.indices[i + 2]];
    if (mb::Dot(mb::Cross(b.position - a.position, c.position - a.position), a.normal + b.normal + c.normal) > 0)
      ++against;
  }
  return against;
}

struct ShapeCase {
  // Serves both as the printed value and as the test's name suffix, so it must be unique and free
  // of spaces and punctuation.
  const char* name;
  mb::MeshShapes shapes;
};
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// Sets only the blob's parameters; the disc keeps the engine's default shape, just as Disc below
// leaves the blob at its default.
mb::MeshShapes Blob(float baseHeight, float baseExponent) {
  mb::MeshShapes s;
  s.blob = {baseHeight, baseExponent};
  return s;
}
// Rings are listed from the rim inwards: the test below takes the last one as the innermost.
mb::MeshShapes Disc(float halfThickness, std::vector<mb::DiscRing> rings) {
  mb::MeshShapes s;
  s.disc = {halfThickness, std::move(rings)};
  return s;
}

class ShapedMesh : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapedMesh, StaysClosedOutwardAndInsideTheBoxItsArtMeasures) {
  const mb::MeshShapes& shapes = GetParam().shapes;
  mb::World world;
  mb::RenderArt art(world);
  // The art and the builder get the same shapes separately, so the check ties the box measured by
  // one to the vertices made by the other.
  art.SetMeshShapes(shapes);
  for (MeshKind kind : {MeshKind::Disc, MeshKind::Blob})
    for (mb::MeshDetail detail : {mb::MeshDetail::Full, mb::MeshDetail::Coarse}) {
      SCOPED_TRACE(std::string(mb::EnumNames<MeshKind>::names[static_cast<int>(kind)]) +
                   (detail == mb::MeshDetail::Full ? " full" : " coarse"));
      MeshData m = MeshBuilder::Build(kind, detail, shapes);
      EXPECT_TRUE(IsClosed(m));
      EXPECT_EQ(WoundAgainstNormals(m), 0);
      // One box per kind serves both details, so the coarse mesh has to fit into it as well.
      const mb::Bounds& box = art.LocalBounds(kind);
      for (const mb::MeshVertex& v : m.vertices)
        for (int a = 0; a < 3; ++a) {
          // ASSERT stops at the first vertex outside instead of reporting hundreds.
          ASSERT_GE(v.position[a], box.min[a] - 1e-5f);
          ASSERT_LE(v.position[a], box.max[a] + 1e-5f);
        }
    }

  // The parameters shape what they name: the blob is widest at its base height, the disc is as thick
  // as asked and its centre sits at the depth of its innermost ring.
  MeshData blob = MeshBuilder::Build(MeshKind::Blob, mb::MeshDetail::Full, shapes);
  float widestY = 0, widest = 0;
  for (const mb::MeshVertex& v : blob.vertices)
    if (float r = std::hypot(v.position.x, v.position.z); r > widest + 1e-5f) {
      widest = r;
      widestY = v.position.y;
    }
  EXPECT_NEAR(widestY, shapes.blob.baseHeight, 1e-4f);
  EXPECT_NEAR(art.LocalBounds(MeshKind::Disc).max.z, shapes.disc.halfThickness, 1e-5f);
  // Without rings the face is flat, so its centre lies at the full half thickness. For
  // RecessedCoin the last ring puts the centre at z = -0.035, while the disc's box still reaches
  // 0.06.
  const float centreDepth =
      shapes.disc.faceRings.empty() ? shapes.disc.halfThickness : shapes.disc.faceRings.back().depth;
  // Without this flag the loop would pass silently if the disc had no vertex at the centre of its
  // front, the side towards -z.
  bool centreSeen = false;
  for (const mb::MeshVertex& v : MeshBuilder::Build(MeshKind::Disc, mb::MeshDetail::Full, shapes).vertices)
    if (std::hypot(v.position.x, v.position.y) < 1e-5f && v.position.z < 0) {
      EXPECT_NEAR(v.position.z, -centreDepth, 1e-5f);
      centreSeen = true;
    }
  EXPECT_TRUE(centreSeen);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapedMesh,
                         ::testing::Values(ShapeCase{"EngineDefaults", {}}, ShapeCase{"LowFlatBlob", Blob(0.25f, 0.3f)},
                                           ShapeCase{"RoundBlob", Blob(0.5f, 1.0f)},
                                           ShapeCase{"TallBlob", Blob(0.75f, 0.6f)},
                                           ShapeCase{"RecessedCoin", Disc(0.06f, {{0.42f, 0.06f}, {0.36f, 0.035f}})},
                                           ShapeCase{"DomedThickDisc", Disc(0.25f, {{0.3f, 0.2f}, {0.15f, 0.25f}})}),
                         [](const ::testing::TestParamInfo<ShapeCase>& p) { return std::string(p.param.name); });

TEST(FaceSheet, HoldsACellPerExpressionInOrderWithRowsFromTheTopAndDistancesAboutTheMiddleValue) {
  // Ink inside below y = 0.5, highlights inside right of x = 0, blush by expression.
  const int size = 8;
  // The first two channels are signed distances, negative inside, while blush is a plain amount:
  // 0, 0.5 and 1 for the three expressions.
  mb::FaceSheet sheet = mb::FaceSheet::Paint(size, [](mb::FaceExpression e, Vec2 p) {
    return mb::FacePixel{p.y - 0.5f, -p.x * 10, static_cast<float>(e) / 2};
  });
  ASSERT_EQ(sheet.Cells(), 3);
  const mb::PixelImage& img = sheet.Image();
  ASSERT_EQ(img.width, 3 * size);
  ASSERT_EQ(img.height, size);
  // Cells lie side by side in one image, so a row is 24 pixels long, not 8: at(1, 0, 2, 0) reads
  // byte (2 * 24 + 8) * 4 = 224.
  auto at = [&](int cell, int x, int y, int channel) {
    return img
        .rgba[(static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(cell * size + x)) * 4 +
              static_cast<size_t>(channel)];
  };
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE(cell);
    EXPECT_LT(at(cell, 0, 0, 0), 128) << "the top row (y near 1) is outside the ink";
    EXPECT_GT(at(cell, 0, size - 1, 0), 128) << "the bottom row is inside it";
    // Rows 1 and 2 lie 0.125 face units either side of the ink's edge, half the distance range.
    EXPECT_NEAR(at(cell, 0, 1, 0), 64, 1);
    // Eight rows over y from 1 to -1 are 0.25 apart, so the centres of rows 1 and 2 are at 0.625
    // and 0.375. With the edge at 0.5 the distances are +0.125 and -0.125, which land a quarter
    // and three quarters of the way up the byte range.
    EXPECT_NEAR(at(cell, 0, 2, 0), 191, 1);
    EXPECT_EQ(at(cell, 0, 4, 1), 0) << "far outside a highlight clamps to the range";
    EXPECT_EQ(at(cell, size - 1, 4, 1), 255) << "far inside one clamps too";
    // Integer division gives 0, 127 and 255; the tolerance of 1 allows 127.5 to be rounded either
    // way.
    EXPECT_NEAR(at(cell, 3, 3, 2), 255 * cell / 2, 1) << "blush is the expression's";
  }
  EXPECT_TRUE(mb::FaceSheet().Empty());
  EXPECT_EQ(mb::FaceSheet().Cells(), 0);
}

// One face filling the middle of a 64 x 64 frame over a blue sky, and a disc off to the side.
class ArtOnScreen : public mbtest::RenderWorldTest {
 protected:
  void SetUp() override {
    RenderWorldTest::SetUp();
    // Skipping leaves SetUp at once, so the face stays null, but GoogleTest then doesn't run the
    // test body either.
    if (!context.Create(64, 64)) GTEST_SKIP() << "no offscreen EGL context here";
    cam->backgroundColor = {0, 0, 1, 1};
    mb::GameObject* g = world.CreateGameObject("Face");
    g->GetTransform().SetLocalScale({6, 6, 1});
    face = g->AddComponent<mb::FaceSprite>();
    // Ink is red, cheeks green and the sky blue, so the channels of a single pixel tell which of
    // them was drawn.
    face->color = {1, 0, 0, 1};
    face->cheekColor = {0, 1, 0, 1};
    AddMesh("Coin", MeshKind::Disc, {3.5f, 3.5f, 0})->GetTransform().SetLocalScale({2, 2, 2});
  }
  // Draws one frame and returns its middle pixel. The frame has to be resolved before it is read,
  // and the target bound again before the next one. It checks with EXPECT because ASSERT works
  // only in functions returning void.
  mb::Color Centre(mb::Renderer& renderer) {
    context.BindForDrawing();
    renderer.Render(0, 0, 64, 64);
    context.ResolveForReading();
    std::vector<uint8_t> px;
    EXPECT_TRUE(renderer.ReadPixels(0, 0, 64, 64, px));
    const uint8_t* p = &px[(32 * 64 + 32) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  mb::OffscreenContext context;
  mb::FaceSprite* face = nullptr;
};

TEST_F(ArtOnScreen, FacesAndShapesComeFromTheWorldsArtFromTheNextFrameOn) {
  mb::RenderArt art(world);
  mb::Renderer renderer(world);
  ASSERT_TRUE(renderer.Initialize());
  mb::Color c = Centre(renderer);
  EXPECT_LT(c.r, 0.1f) << "without a face sheet a face draws nothing";
  EXPECT_GT(c.b, 0.9f);
  // Taken while the disc still has its default shape, as the baseline for the count after the
  // change.
  const int plainTriangles = renderer.LastStats().triangles;

  // Ink everywhere on the resting face, blush everywhere on the squashed one.
  art.SetFaceSheet(mb::FaceSheet::Paint(16, [](mb::FaceExpression e, Vec2) {
    // Negative ink covers the whole resting face, with highlights held outside and no blush. The
    // other expressions have no ink and full blush, so the two cells can't be confused.
    return e == mb::FaceExpression::Normal ? mb::FacePixel{-1, 1, 0} : mb::FacePixel{1, 1, 1};
  }));
  const mb::MeshShapes coin = Disc(0.06f, {{0.42f, 0.06f}, {0.36f, 0.035f}});
  // Both changes come after the renderer has already drawn a frame, so they show only if it picks
  // up new art rather than keeping what it first built.
  art.SetMeshShapes(coin);
  c = Centre(renderer);
  EXPECT_GT(c.r, 0.9f) << "the resting face's ink, in the face's colour";
  EXPECT_LT(c.b, 0.1f);
  auto discTriangles = [](const mb::MeshShapes& s) {
    return static_cast<int>(MeshBuilder::Build(MeshKind::Disc, mb::MeshDetail::Full, s).TriangleCount());
  };
  // Subtracting the two frames cancels whatever they share, leaving just the difference between
  // the new disc and the default one at full detail.
  EXPECT_EQ(renderer.LastStats().triangles - plainTriangles, discTriangles(coin) - discTriangles({}))
      << "the disc is drawn with its new shape";

  // Only the expression changes and the sheet stays as it is, so the green must come from choosing
  // another cell.
  face->expression = mb::FaceExpression::Squash;
  c = Centre(renderer);
  EXPECT_GT(c.g, 0.9f) << "the squashed face's cell, with the blush in the cheek colour";
  EXPECT_LT(c.r, 0.1f);
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
}

}  // namespace
