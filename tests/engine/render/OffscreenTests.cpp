// Drawing through a real GL context: the demo scene's picture, draw calls of a batched level, and
// the fallbacks when something is missing. Skipped where no EGL context can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "engine/core/SceneManager.h"
#include "engine/render/PixelImage.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

// The share of pixels in a rectangle whose hue and saturation are near `target`'s.
float ShareNear(const mb::PixelImage& img, int x0, int y0, int x1, int y1, mb::Color target) {
  auto chroma = [](float r, float g, float b, float out[3]) {
    float sum = r + g + b + 1e-3f;
    out[0] = r / sum;
    out[1] = g / sum;
    out[2] = b / sum;
  };
  float want[3];
  chroma(target.r, target.g, target.b, want);
  int near = 0, total = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &img.rgba[static_cast<size_t>((y * img.width + x) * 4)];
      float got[3];
      chroma(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, got);
      float d = std::fabs(got[0] - want[0]) + std::fabs(got[1] - want[1]) + std::fabs(got[2] - want[2]);
      near += d < 0.06f ? 1 : 0;
      ++total;
    }
  return total ? static_cast<float>(near) / static_cast<float>(total) : 0;
}

TEST(OffscreenDemo, ShowsTheBlobWhereTheCameraLooksUnderAColouredSky) {
  mb::World world(MB_SOURCE_ASSET_DIR);
  world.Scenes().SetBlockingLoads(true);
  auto op = world.Scenes().LoadSceneAsync("Demo", mb::LoadSceneMode::Single);
  ASSERT_TRUE(op);
  world.Step(1.0f / 60);
  ASSERT_TRUE(op->IsDone() && op->Succeeded());

  const int w = 540, h = 960;
  const std::string path = std::string(MB_BUILD_DIR) + "/render-demo.png";
  std::remove(path.c_str());
  if (!mb::RenderOffscreenPng(world, w, h, path)) GTEST_SKIP() << "no offscreen EGL context here";

  mb::PixelImage img;
  std::string error;
  ASSERT_TRUE(mb::ImageCodec::LoadFile(path, img, error)) << error;
  ASSERT_EQ(img.width, w);
  ASSERT_EQ(img.height, h);

  std::set<uint32_t> colours;
  for (size_t i = 0; i < img.rgba.size(); i += 4 * 7)
    colours.insert(uint32_t{img.rgba[i]} << 16 | uint32_t{img.rgba[i + 1]} << 8 | img.rgba[i + 2]);
  EXPECT_GT(colours.size(), 200u) << "the picture is nearly blank";

  const mb::Color blob{1.0f, 0.62f, 0.77f}, sky{0.976f, 0.851f, 0.902f};
  // The blob fills much of the middle (its face takes some); the top corner is sky, not blob.
  EXPECT_GT(ShareNear(img, w * 2 / 5, h * 2 / 5, w * 3 / 5, h * 3 / 5, blob), 0.3f);
  EXPECT_LT(ShareNear(img, 0, 0, w / 10, h / 20, blob), 0.05f);
  EXPECT_GT(ShareNear(img, 0, 0, w / 10, h / 20, sky), 0.9f);
}

class OffscreenRenderer : public mbtest::RenderWorldTest {
 protected:
  void SetUp() override {
    RenderWorldTest::SetUp();
    if (!context.Create(64, 64)) GTEST_SKIP() << "no offscreen EGL context here";
  }
  mb::OffscreenContext context;
};

TEST_F(OffscreenRenderer, DrawsABatchedLevelInAFewCalls) {
  const mb::MeshKind kinds[] = {mb::MeshKind::Box, mb::MeshKind::Blob, mb::MeshKind::Disc, mb::MeshKind::Cylinder};
  for (int i = 0; i < 300; ++i)
    AddMesh("Item", kinds[i % 4], {static_cast<float>(i % 20) * 0.4f - 4, static_cast<float>(i / 20) * 0.3f - 2, 5});
  mb::Renderer renderer(world);
  EXPECT_EQ(world.Get<mb::Renderer>(), &renderer);
  ASSERT_TRUE(renderer.Initialize());
  renderer.Render(0, 0, 64, 64);
  EXPECT_EQ(renderer.LastStats().drawCalls, 4);
  EXPECT_GT(renderer.LastStats().triangles, 300 * 12);
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
}

TEST_F(OffscreenRenderer, ClearsToTheSkyAndReadsRowsTopFirst) {
  cam->backgroundColor = {0, 0, 1, 1};
  // A red box filling the lower half of the view.
  AddMesh("Red", mb::MeshKind::Box, {0, -3, 0}, {1, 0, 0, 1})->GetTransform().SetLocalScale({40, 6, 1});
  mb::Renderer renderer(world);
  ASSERT_TRUE(renderer.Initialize());
  renderer.Render(0, 0, 64, 64);
  context.ResolveForReading();
  std::vector<uint8_t> px;
  ASSERT_TRUE(renderer.ReadPixels(0, 0, 64, 64, px));
  ASSERT_EQ(px.size(), 64u * 64u * 4u);
  EXPECT_EQ(px[2], 255);  // top-left: sky blue
  EXPECT_EQ(px[0], 0);
  const uint8_t* bottom = &px[(63 * 64) * 4];
  EXPECT_GT(bottom[0], 100);  // bottom-left: red box
  EXPECT_LT(bottom[2], 60);
}

TEST_F(OffscreenRenderer, MissingPiecesAreReportedOnceAndDrawingGoesOn) {
  mb::Renderer renderer(world);
  renderer.Render(0, 0, 64, 64);  // before Initialize
  renderer.Render(0, 0, 64, 64);
  EXPECT_EQ(log.CountContaining("before a successful Initialize"), 1u);

  ASSERT_TRUE(renderer.Initialize());
  AddMesh("Box", mb::MeshKind::Box, {0, 0, 0})->texture = "NoSuchTexture";
  renderer.Render(0, 0, 64, 64);
  renderer.Render(0, 0, 64, 64);
  EXPECT_EQ(log.CountContaining("Texture \"NoSuchTexture\" unavailable"), 1u);
  EXPECT_EQ(renderer.LastStats().drawCalls, 1);

  camera->SetActive(false);
  renderer.Render(0, 0, 64, 64);
  renderer.Render(0, 0, 64, 64);
  EXPECT_EQ(log.CountContaining("No main camera"), 1u);
  EXPECT_EQ(renderer.LastStats().drawCalls, 0);
}

}  // namespace
