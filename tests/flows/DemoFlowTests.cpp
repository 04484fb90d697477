// The engine demo scene driven like a player would: scripted taps on its UI, and its picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/headless/HeadlessRunner.h"
#include "engine/core/World.h"
#include "engine/render/PixelImage.h"
#include "engine/ui/ClickCounter.h"
#include "engine/ui/Selectable.h"

namespace fs = std::filesystem;

namespace {

// Leaves the frame count at its default, so the script sets the length of a run unless a test
// fills in `frames` itself, as the screenshot test does.
mb::RunnerOptions DemoOptions(const fs::path& dir, std::string script) {
  mb::RunnerOptions o;
  o.scene = "Demo";
  o.scriptText = std::move(script);
  o.dataDirectory = dir.string();
  o.assetDirectory = MB_BUILD_DIR "/assets";
  o.quiet = true;
  return o;
}

struct TempDir {
  // The process id keeps parallel test processes apart and the test name keeps tests within one
  // process apart. current_test_info() is null outside a running test, so create this only inside
  // a test body.
  fs::path path = fs::temp_directory_path() / ("mb-demo-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TempDir() { fs::create_directories(path); }
  ~TempDir() { fs::remove_all(path); }
};

}  // namespace

TEST(DemoFlow, ScriptedClicksReachTheButtonAndTheToggle) {
  TempDir dir;
  // Both start at values the checks at the end reject, so a UI object that is never found fails
  // the test.
  int clicks = -1;
  bool soundOn = true;
  mb::RunnerHooks hooks;
  // Overwrites both values after each frame, so the checks see the last frame's state. Returning
  // false lets the run go on.
  hooks.afterFrame = [&](mb::World& w) {
    if (auto* g = w.FindByPath("Canvas/Panel/Clicks")) clicks = g->GetComponent<mb::ClickCounter>()->Clicks();
    if (auto* g = w.FindByPath("Canvas/Panel/Sound")) soundOn = g->GetComponent<mb::Toggle>()->IsOn();
    return false;
  };
  auto result = mb::RunHeadless(
      DemoOptions(dir.path, "wait 10\nclick Canvas/Panel/Button\nwait 3\nclick Canvas/Panel/Button\nwait 3\n"
                            "click Canvas/Panel/Sound\nwait 3\n# a tap on the 3D view is no click\ntap 270 200\n"),
      "flow_tests", hooks);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, 0u);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(soundOn);
}

TEST(DemoFlow, TheScreenshotShowsTheBlobUnderTheUiAndItsText) {
  TempDir dir;
  mb::RunnerOptions o = DemoOptions(dir.path, "wait 10\nclick Canvas/Panel/Button\n");
  o.frames = 30;
  o.screenshotFile = (dir.path / "demo.png").string();
  auto result = mb::RunHeadless(o, "flow_tests");
  if (!fs::exists(o.screenshotFile)) GTEST_SKIP() << "no offscreen GL on this machine";
  mb::PixelImage img;
  std::string error;
  ASSERT_TRUE(mb::ImageCodec::LoadFile(o.screenshotFile, img, error)) << error;
  // These have to be ASSERTs: the regions below are fixed pixel coordinates and countIn does no
  // bounds check, so a smaller image would be read out of range.
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  auto countIn = [&](int x0, int y0, int x1, int y1, auto pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        // Four bytes per pixel, rows from the top: (200, 280) starts at byte (280 * 540 + 200) * 4
        // = 605600.
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        if (pred(p[0], p[1], p[2])) ++n;
      }
    return n;
  };
  // The counter's dark ink on the white panel ("Clicks: 1", centred 40 units above the panel's bottom).
  EXPECT_GT(countIn(200, 280, 340, 312, [](int r, int g, int b) { return r < 140 && g < 120 && b < 160; }), 40);
  // The coin icon's gold at the start of the top line.
  EXPECT_GT(countIn(100, 60, 160, 100, [](int r, int g, int b) { return r > 200 && g > 150 && b < 110; }), 40);
  // The pink blob where the camera looks, under the UI.
  EXPECT_GT(countIn(230, 440, 310, 520, [](int r, int g, int b) { return r > 220 && g < 190 && b > 170; }), 400);
}
