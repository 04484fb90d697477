// Drawing through a real GL context: the demo scene's picture, draw calls of a batched level, and
// the fallbacks when something is missing. Skipped where no EGL context can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/core/SceneManager.h"
#include "engine/render/PixelImage.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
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

// Two cameras at one place over a 64 x 64 frame: the main one on every layer but 5, a preview camera on
// layer 5 only that keeps the main camera's picture and clears just depth.
class OffscreenCameras : public OffscreenRenderer {
 protected:
  static constexpr int kPreview = 5;
  void SetUp() override {
    OffscreenRenderer::SetUp();
    if (IsSkipped()) return;
    world.App().screenSize = {64, 64};
    cam->backgroundColor = {0, 0, 1, 1};
    cam->cullingMask = mb::Camera::kEverything & ~(1u << kPreview);
    mb::GameObject* g = world.CreateGameObject("Preview");
    g->GetTransform().SetLocalPosition({0, 0, -10});
    preview = g->AddComponent<mb::Camera>();
    preview->depth = 1;
    preview->cullingMask = 1u << kPreview;
    preview->clearFlags = mb::CameraClearFlags::DepthOnly;
  }
  mb::MeshRenderer* Flat(const char* name, mb::Vec3 at, mb::Vec3 scale, mb::Color c, int layer,
                         mb::Transform* parent = nullptr) {
    mb::MeshRenderer* mr = AddMesh(name, mb::MeshKind::Box, at, c, parent);
    mr->lit = false;
    mr->GetTransform().SetLocalScale(scale);
    mr->GetGameObject().SetLayer(layer);
    return mr;
  }
  // The colour at a pixel (x right, y down from the top-left) of the last frame.
  mb::Color At(int x, int y) {
    const uint8_t* p = &pixels[static_cast<size_t>((y * 64 + x) * 4)];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1};
  }
  void Draw(mb::Renderer& renderer) {
    context.BindForDrawing();
    renderer.Render(0, 0, 64, 64);
    context.ResolveForReading();
    ASSERT_TRUE(renderer.ReadPixels(0, 0, 64, 64, pixels));
  }
  static bool Near(mb::Color a, mb::Color b) {
    return std::fabs(a.r - b.r) < 0.1f && std::fabs(a.g - b.g) < 0.1f && std::fabs(a.b - b.b) < 0.1f;
  }
  mb::Camera* preview = nullptr;
  std::vector<uint8_t> pixels;
};

TEST_F(OffscreenCameras, EachCameraDrawsOnlyItsLayersInDepthOrder) {
  const mb::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  Flat("Model", {-3, 0, 0}, {5, 20, 1}, red, kPreview);  // the left half
  Flat("World", {3, 0, 0}, {5, 20, 1}, green, 0);       // the right half
  mb::Renderer renderer(world);
  ASSERT_TRUE(renderer.Initialize());

  preview->SetEnabled(false);
  Draw(renderer);
  EXPECT_TRUE(Near(At(10, 32), blue)) << "the main camera must leave layer 5 out";
  EXPECT_TRUE(Near(At(54, 32), green));

  preview->SetEnabled(true);
  Draw(renderer);
  EXPECT_TRUE(Near(At(10, 32), red)) << "the preview camera adds its layer over the main picture";
  EXPECT_TRUE(Near(At(54, 32), green)) << "and draws nothing of the main camera's layers";

  preview->depth = -1;  // now first: the main camera's clear wipes it out
  Draw(renderer);
  EXPECT_TRUE(Near(At(10, 32), blue));
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
}

TEST_F(OffscreenCameras, ACameraCanvasLiesBetweenTheWorldAndItsCamerasModelsUnderTheOverlay) {
  const mb::Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, yellow{1, 1, 0, 1}, white{1, 1, 1, 1}, magenta{1, 0, 1, 1};
  mb::UiSystem ui(world);
  Flat("Wall", {0, 0, 5}, {40, 40, 1}, green, 0);        // the main camera's world fills the frame
  Flat("Model", {0, 0, 0}, {2, 2, 2}, red, kPreview);     // a model in the middle of the preview

  // A full-screen yellow backdrop drawn by the preview camera, with a button-sized element at
  // (48, 48) holding a white model.
  mb::GameObject* screen = world.CreateGameObject("Screen");
  auto* canvas = screen->AddComponent<mb::Canvas>();
  canvas->scaleFactor = 1;
  canvas->renderMode = mb::CanvasRenderMode::Camera;
  canvas->worldCamera = preview;
  canvas->planeDistance = 50;
  screen->AddComponent<mb::RectTransform>();
  mb::GameObject* backdrop = world.CreateGameObject("Backdrop", &screen->GetTransform());
  backdrop->AddComponent<mb::RectTransform>()->Stretch();
  backdrop->AddComponent<mb::Image>()->color = yellow;
  mb::GameObject* slot = world.CreateGameObject("Slot", &screen->GetTransform());
  auto* slotRect = slot->AddComponent<mb::RectTransform>();
  slotRect->anchorMin = slotRect->anchorMax = {0, 0};
  slotRect->anchoredPosition = {48, 48};
  slotRect->sizeDelta = {10, 10};
  Flat("SlotModel", {0, 0, -2}, {10, 10, 2}, white, kPreview, &slot->GetTransform());

  // An overlay badge in the top-left corner, over everything.
  mb::GameObject* hud = world.CreateGameObject("Hud");
  auto* overlay = hud->AddComponent<mb::Canvas>();
  overlay->scaleFactor = 1;
  overlay->sortOrder = -5;  // overlays stay on top whatever their sort order
  hud->AddComponent<mb::RectTransform>();
  mb::GameObject* badge = world.CreateGameObject("Badge", &hud->GetTransform());
  auto* badgeRect = badge->AddComponent<mb::RectTransform>();
  badgeRect->anchorMin = badgeRect->anchorMax = {0, 1};
  badgeRect->pivot = {0, 1};
  badgeRect->sizeDelta = {16, 16};
  badge->AddComponent<mb::Image>()->color = magenta;

  mb::Renderer renderer(world);
  ASSERT_TRUE(renderer.Initialize());
  world.Step(1.0f / 60);
  Draw(renderer);
  EXPECT_TRUE(Near(At(32, 32), red)) << "the preview's model stands in front of its canvas";
  EXPECT_TRUE(Near(At(4, 40), yellow)) << "the canvas covers the main camera's world";
  EXPECT_TRUE(Near(At(48, 64 - 48), white)) << "a model under a UI element is seen where the element is";
  EXPECT_TRUE(Near(At(4, 4), magenta)) << "the overlay is drawn last";

  // Hit tests stay in screen space for both kinds, the overlay first.
  EXPECT_EQ(ui.Raycast({8, 60}), badge);
  EXPECT_EQ(ui.Raycast({8, 30}), backdrop);

  // Without a live camera the canvas falls back to the overlay, over the preview's model.
  preview->SetEnabled(false);
  world.Step(1.0f / 60);
  Draw(renderer);
  EXPECT_TRUE(Near(At(32, 32), yellow));
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
}

}  // namespace
