// A cold start as the player sees it: every frame from boot to the home screen drawn offscreen and
// judged by its pixels and by the screens the game says it shows. Between the loading screen and
// the home screen no frame may be black or show the course without its screens, and the home screen
// comes in the frame right after the last loading frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/headless/HeadlessRunner.h"
#include "engine/core/World.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "tests/support/TempDir.h"

namespace {

using mbtest::TempDir;

constexpr int kWidth = 54, kHeight = 96;
// The boot screen's and the loading overlay's background, #FFE4EF.
constexpr int kLoadingRgb[3] = {0xFF, 0xE4, 0xEF};

enum class Shown { Loading, Home, Other };

struct Frame {
  uint64_t index = 0;
  Shown shown = Shown::Other;
  float loadingShare = 0;  // pixels of the loading background
  float blackShare = 0;
  std::vector<std::string> screens;
};

std::string Describe(const Frame& f) {
  std::ostringstream s;
  s << "frame " << f.index << " ("
    << (f.shown == Shown::Loading ? "loading"
        : f.shown == Shown::Home  ? "home"
                                  : "neither")
    << ", loading pixels " << f.loadingShare << ", black " << f.blackShare << ", screens";
  for (const auto& name : f.screens) s << ' ' << name;
  return s.str() + ")";
}

bool Has(const std::vector<std::string>& screens, const char* name) {
  return std::find(screens.begin(), screens.end(), name) != screens.end();
}

// What a frame shows: the loading screen when a loading screen is up and the picture is its
// background; the home screen when the game shows its home screen with nothing over it and the
// picture is neither black nor the loading background; anything else is neither.
Frame Judge(uint64_t index, const mb::World& world, const std::vector<uint8_t>& rgba) {
  Frame f;
  f.index = index;
  f.screens = mb::ShownScreens(world);
  int loading = 0, black = 0;
  const int pixels = kWidth * kHeight;
  for (int i = 0; i < pixels; ++i) {
    const uint8_t* p = &rgba[static_cast<size_t>(i) * 4];
    bool near = true;
    for (int c = 0; c < 3; ++c) near = near && std::abs(int{p[c]} - kLoadingRgb[c]) <= 6;
    loading += near ? 1 : 0;
    black += p[0] + p[1] + p[2] < 24 ? 1 : 0;
  }
  f.loadingShare = static_cast<float>(loading) / pixels;
  f.blackShare = static_cast<float>(black) / pixels;
  const bool loadingUp = Has(f.screens, "UIBootingController") || Has(f.screens, "UILoadingController");
  if (loadingUp && f.loadingShare > 0.6f)
    f.shown = Shown::Loading;
  else if (!loadingUp && Has(f.screens, "UIStartController") && f.blackShare < 0.5f && f.loadingShare < 0.6f)
    f.shown = Shown::Home;
  return f;
}

// Boots the game from "Boot" with a fresh data directory, drawing and judging every frame until the
// home screen has shown for half a second.
std::vector<Frame> BootFrames(bool& drawn) {
  TempDir dir;
  mb::RunnerOptions o;
  o.dataDirectory = dir.Str();
  o.assetDirectory = MB_BUILD_DIR "/assets";
  o.quiet = true;
  o.frames = 600;
  std::vector<Frame> frames;
  mb::OffscreenContext context;
  drawn = context.Create(kWidth, kHeight);
  std::unique_ptr<mb::Renderer> renderer;
  std::vector<uint8_t> rgba;
  size_t homeFrames = 0;
  mb::RunnerHooks hooks;
  hooks.onWorldReady = [&](mb::World& w) {
    if (!drawn) return;
    renderer = std::make_unique<mb::Renderer>(w);
    drawn = renderer->Initialize(false);
  };
  hooks.afterFrame = [&](mb::World& w) {
    if (!drawn) return true;
    context.BindForDrawing();
    renderer->Render(0, 0, kWidth, kHeight);
    context.ResolveForReading();
    if (!renderer->ReadPixels(0, 0, kWidth, kHeight, rgba)) {
      drawn = false;
      return true;
    }
    frames.push_back(Judge(frames.size() + 1, w, rgba));
    homeFrames += frames.back().shown == Shown::Home ? 1 : 0;
    if (homeFrames < 30) return false;
    renderer.reset();  // while the world it draws is still there
    return true;
  };
  hooks.extraSummary = [&](mb::World&, std::vector<std::pair<std::string, std::string>>&) { renderer.reset(); };
  const mb::RunnerResult r = mb::RunHeadless(o, nullptr, hooks);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, 0u);
  return frames;
}

TEST(BootFrames, TheHomeScreenFollowsTheLoadingScreenInOneStepWithNoBlackOrHalfBuiltFrameBetween) {
  bool drawn = false;
  const std::vector<Frame> frames = BootFrames(drawn);
  if (!drawn) GTEST_SKIP() << "no offscreen EGL context here";
  auto firstOf = [&frames](Shown s) {
    return std::find_if(frames.begin(), frames.end(), [s](const Frame& f) { return f.shown == s; });
  };
  const auto firstLoading = firstOf(Shown::Loading);
  const auto firstHome = firstOf(Shown::Home);
  ASSERT_NE(firstLoading, frames.end()) << "no frame showed the loading screen";
  ASSERT_NE(firstHome, frames.end()) << "no frame showed the home screen; last: " << Describe(frames.back());
  ASSERT_LT(firstLoading, firstHome) << Describe(*firstHome) << " before any loading frame";
  // Before the loading screen only the very first frame, drawn before the boot screen was laid out.
  EXPECT_LE(firstLoading - frames.begin(), 1) << Describe(frames.front());
  for (auto f = firstLoading; f != firstHome; ++f)
    EXPECT_EQ(f->shown, Shown::Loading) << "between the loading screen and the home screen: " << Describe(*f);
  // Once up, the home screen stays: the loading screen does not come back over it.
  for (auto f = firstHome; f != frames.end(); ++f) EXPECT_EQ(f->shown, Shown::Home) << Describe(*f);
}

}  // namespace
