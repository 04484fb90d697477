// The body glint of glossy meshes, drawn through a real GL context: fixed to the mesh, it goes round
// with the object's turn where the light's highlight stays put, its tail lies over the places it has
// just turned past, and a mesh without it looks as before. Skipped where no EGL context can be made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "tests/engine/render/RenderTestKit.h"

namespace {

constexpr int kSize = 96;

class BodyGlint : public mbtest::RenderWorldTest {
 protected:
  void SetUp() override {
    RenderWorldTest::SetUp();
    if (!context.Create(kSize, kSize)) GTEST_SKIP() << "no offscreen EGL context here";
    cam->backgroundColor = {0, 0, 0, 1};
    // A dark glossy ball 6 across in front of the camera: the glint shows white on it.
    body = AddMesh("Body", mb::MeshKind::Sphere, {0, 0, 0}, {0.35f, 0.25f, 0.3f, 1});
    body->sheen = 1;
    body->GetTransform().SetLocalScale({6, 6, 6});
    renderer = std::make_unique<mb::Renderer>(world);
    ASSERT_TRUE(renderer->Initialize());
  }

  std::vector<uint8_t> Draw() {
    context.BindForDrawing();
    renderer->Render(0, 0, kSize, kSize);
    context.ResolveForReading();
    std::vector<uint8_t> px;
    EXPECT_TRUE(renderer->ReadPixels(0, 0, kSize, kSize, px));
    return px;
  }

  // Where the glint is with the ball turned `degrees` about the up axis: the mean x (pixels from the
  // left) of the pixels it brightens, and how many those are.
  struct Spot {
    float x = 0;
    int pixels = 0;
  };
  Spot GlintAt(float degrees, float trail = 0) {
    body->GetTransform().SetLocalEulerAngles({0, degrees, 0});
    body->glint = 0;
    body->glintTrail = 0;
    const std::vector<uint8_t> plain = Draw();
    body->glint = 1;
    body->glintTrail = trail;
    const std::vector<uint8_t> lit = Draw();
    Spot s;
    float sum = 0;
    for (int i = 0; i < kSize * kSize; ++i) {
      const int gain = lit[i * 4] + lit[i * 4 + 1] + lit[i * 4 + 2] - plain[i * 4] - plain[i * 4 + 1] - plain[i * 4 + 2];
      if (gain < 60) continue;
      sum += static_cast<float>(i % kSize);
      ++s.pixels;
    }
    if (s.pixels) s.x = sum / static_cast<float>(s.pixels);
    return s;
  }

  mb::OffscreenContext context;
  mb::MeshRenderer* body = nullptr;
  std::unique_ptr<mb::Renderer> renderer;
};

// The glint faces the camera with the ball turned by `kFacing` degrees.
constexpr float kFacing = 216;

TEST_F(BodyGlint, GoesRoundWithTheTurnOfTheBodyWhereTheLightsHighlightStays) {
  const Spot before = GlintAt(kFacing - 30), facing = GlintAt(kFacing), after = GlintAt(kFacing + 30);
  ASSERT_GT(facing.pixels, 20) << "the glint shows on the side that faces the camera";
  ASSERT_GT(before.pixels, 10);
  ASSERT_GT(after.pixels, 10);
  // A turn towards larger angles carries the front of the ball to the camera's left.
  EXPECT_GT(before.x, facing.x + 5);
  EXPECT_GT(facing.x, after.x + 5);
  EXPECT_EQ(GlintAt(kFacing + 180).pixels, 0) << "turned away, it is on the far side";

  // Without a glint, turning a round ball changes nothing on screen.
  body->GetTransform().SetLocalEulerAngles({0, 0, 0});
  const std::vector<uint8_t> straight = Draw();
  body->GetTransform().SetLocalEulerAngles({0, 90, 0});
  const std::vector<uint8_t> turned = Draw();
  int changed = 0;
  for (size_t i = 0; i < straight.size(); ++i) changed += std::abs(straight[i] - turned[i]) > 8 ? 1 : 0;
  EXPECT_LT(changed, 20);
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 0u);
}

// A turn towards larger angles moves the glint left, so its tail, over the places it came from,
// lies to the right of the spot alone; the other way round for a trail of the other sign.
TEST_F(BodyGlint, ItsTailTrailsBehindInTheDirectionOfTheTurn) {
  const Spot spot = GlintAt(kFacing);
  const Spot forward = GlintAt(kFacing, 1.5f), backward = GlintAt(kFacing, -1.5f);
  ASSERT_GT(spot.pixels, 20);
  EXPECT_GT(forward.pixels, spot.pixels * 3 / 2) << "the tail adds to the spot";
  EXPECT_GT(backward.pixels, spot.pixels * 3 / 2);
  EXPECT_GT(forward.x, spot.x + 4);
  EXPECT_LT(backward.x, spot.x - 4);
}

}  // namespace
