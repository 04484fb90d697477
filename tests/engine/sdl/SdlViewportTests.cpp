// Letterbox geometry: the 9:16 game viewport inside any drawable, and window points in game pixels.
#include <gtest/gtest.h>

#include "engine/backend/sdl/SdlViewport.h"

namespace {

using mb::FitViewport;
using mb::Vec2;
using mb::ViewportRect;
using mb::WindowToGame;

// FitViewport finds the largest centred 9:16 rectangle in a drawable, and WindowToGame uses that
// rectangle to turn a window point into game pixels. The point is scaled from window to drawable
// units, shifted by the viewport's corner, turned to y up and clamped to the viewport's size.
TEST(SdlViewport, FitKeepsTheAspectCentredInsideEveryDrawable) {
  struct Case {
    const char* what;
    int w, h;
    ViewportRect expected;
  };
  // For 1 x 1000 the height is 16 / 9 = 1.78, rounded to 2, with y (1000 - 2) / 2 = 499. For 1000
  // x 1 the width is 0.56, rounded to 1, and the offset 499.5 drops to 499.
  const Case cases[] = {
      {"exact 9:16", 540, 960, {0, 0, 540, 960}},
      {"high-DPI exact", 1080, 1920, {0, 0, 1080, 1920}},
      {"wide: bars left and right", 1000, 960, {230, 0, 540, 960}},
      {"landscape desktop, half pixel rounds up", 800, 600, {231, 0, 338, 600}},
      {"tall: bars above and below", 540, 1200, {0, 120, 540, 960}},
      {"very thin still one pixel wide", 1, 1000, {0, 499, 1, 2}},
      {"very flat still one pixel tall", 1000, 1, {499, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitViewport(c.w, c.h), c.expected) << c.what;
    const ViewportRect r = FitViewport(c.w, c.h);
    // Rounding a size up must not push the rectangle past the drawable's edge.
    EXPECT_LE(r.x + r.width, c.w) << c.what;
    EXPECT_LE(r.y + r.height, c.h) << c.what;
  }
}

TEST(SdlViewport, FitOfAnEmptyDrawableOrAspectIsEmpty) {
  EXPECT_TRUE(FitViewport(0, 960).Empty());
  EXPECT_TRUE(FitViewport(540, 0).Empty());
  EXPECT_TRUE(FitViewport(-5, -5).Empty());
  // The last two arguments are the aspect; a zero in it gives an empty result as well.
  EXPECT_TRUE(FitViewport(540, 960, 0, 16).Empty());
}

TEST(SdlViewport, WindowPointsMapToGamePixelsWithYUpAndClampInTheBars) {
  struct Case {
    const char* what;
    Vec2 window, drawable, point, expected;
  };
  // Game pixels are the viewport's own, so on the 1080 x 1920 drawable the point (270, 240)
  // doubles to (540, 480) and ends at y 1920 - 480 = 1440. In the case that mixes both, (250, 240)
  // doubles to (500, 480), loses the 230 bar and gives (270, 480).
  const Case cases[] = {
      {"top-left corner is the top of the game", {540, 960}, {540, 960}, {0, 0}, {0, 960}},
      {"bottom-left corner is the origin", {540, 960}, {540, 960}, {0, 960}, {0, 0}},
      {"high-DPI doubles window units", {540, 960}, {1080, 1920}, {270, 240}, {540, 1440}},
      {"wide: inside the viewport", {1000, 960}, {1000, 960}, {500, 480}, {270, 480}},
      {"wide: the left bar clamps to x 0", {1000, 960}, {1000, 960}, {10, 100}, {0, 860}},
      {"wide: the right bar clamps to the width", {1000, 960}, {1000, 960}, {995, 960}, {540, 0}},
      {"tall: the top bar clamps to the height", {540, 1200}, {540, 1200}, {100, 50}, {100, 960}},
      {"tall: the bottom bar clamps to 0", {540, 1200}, {540, 1200}, {100, 1190}, {100, 0}},
      {"tall: inside the viewport", {540, 1200}, {540, 1200}, {270, 600}, {270, 480}},
      {"high-DPI and wide together", {500, 480}, {1000, 960}, {250, 240}, {270, 480}},
      {"outside the window clamps too", {540, 960}, {540, 960}, {-50, 2000}, {0, 0}},
  };
  for (const Case& c : cases) {
    const ViewportRect vp = FitViewport(static_cast<int>(c.drawable.x), static_cast<int>(c.drawable.y));
    const Vec2 got = WindowToGame(c.point, c.window, c.drawable, vp);
    EXPECT_FLOAT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_FLOAT_EQ(got.y, c.expected.y) << c.what;
  }
}

TEST(SdlViewport, DegenerateWindowOrViewportMapsToTheOrigin) {
  // The viewport is valid here but a window of size zero offers no scale; in the next line the
  // viewport itself is empty.
  EXPECT_EQ(WindowToGame({10, 10}, {0, 0}, {540, 960}, FitViewport(540, 960)), Vec2(0, 0));
  EXPECT_EQ(WindowToGame({10, 10}, {540, 960}, {0, 0}, FitViewport(0, 0)), Vec2(0, 0));
}

}  // namespace
