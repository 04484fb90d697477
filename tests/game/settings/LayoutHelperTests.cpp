// The layout helpers (the inset for tall screens, the canvas scale by density), the pressed-face
// button, and the links the game may hand to the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/ExternalLinks.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ui/CanvasScalerByDevice.h"
#include "game/ui/IPhoneXSafeArea.h"
#include "game/ui/PressButton.h"
#include "tests/game/settings/SettingsWorld.h"

namespace {

using mbtest::GameWorld;
using mbtest::OpenSettings;
using mbtest::RectOf;

// Checks small UI helpers against tables of inputs, mostly on objects made for the purpose in a
// fresh GameWorld, and on the real popup panels and a settings button where the prefab matters.
// Screen size is set before the component or popup under test is created, because the inset is
// taken once on waking. The link test needs no game: it drives a recording opener and compares
// what it opened and what it logged as refused.
struct Screen {
  float width, height;
  bool inset;
};
// Whole-number height / width of 2 or more.
const Screen kScreens[] = {{1125, 2436, true}, {1080, 2160, true}, {1080, 1920, false}, {1080, 2159, false}};
constexpr mb::Vec2 kNoOffset{0, 0};
constexpr mb::Vec2 kInsetMin{0, 21};   // clear of the home bar
constexpr mb::Vec2 kInsetMax{0, -44};  // clear of the notch

// The ratio is cut to a whole number: 2160 / 1080 = 2 is inset, while 2159 / 1080 = 1.999 becomes
// 1 and is not.
TEST(SafeArea, AScreenAtLeastTwiceAsHighAsWideInsetsTheRectangleWhenItWakes) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
    GameWorld game;
    // Has to come before AddComponent below, which wakes the component and makes it read the
    // screen.
    game.World().App().screenSize = {s.width, s.height};
    mb::GameObject* content = game.World().CreateGameObject("Content");
    auto* rect = content->AddComponent<mb::RectTransform>();
    // Anchors with a zero sizeDelta start the rectangle with no offsets, so whatever is measured
    // afterwards was added by the inset.
    rect->SetAnchors({0, 0.2f}, {1, 0.8f});
    rect->sizeDelta = {0, 0};
    content->AddComponent<mallowby::IPhoneXSafeArea>();
    EXPECT_EQ(rect->OffsetMin(), s.inset ? kInsetMin : kNoOffset);
    EXPECT_EQ(rect->OffsetMax(), s.inset ? kInsetMax : kNoOffset);
    // An ordinary phone's shape, which would get no inset if the component looked again.
    game.World().App().screenSize = {1080, 1920};
    game.Step();
    EXPECT_EQ(rect->OffsetMin(), s.inset ? kInsetMin : kNoOffset) << "applied once, never recomputed";
  }
}

TEST(SafeArea, ThePopupPanelsAreInsetOnATallPhone) {
  GameWorld game;
  // Set before booting, since the popup panels wake during the boot.
  game.World().App().screenSize = {1125, 2436};
  ASSERT_TRUE(game.BootToMenu());
  for (const char* panel : {"SettingsPopup/Panel", "DebugPopup/Panel"}) {
    SCOPED_TRACE(panel);
    EXPECT_EQ(RectOf(game, panel).OffsetMin(), kInsetMin);
    EXPECT_EQ(RectOf(game, panel).OffsetMax(), kInsetMax);
  }
}

TEST(CanvasScale, ACanvasOfConstantPixelScaleTakesItsFactorFromTheScreenDensity) {
  struct Case {
    float dpi;
    float factor;
  };
  // Each band is tested at its edges: below 400 gives 2, including a density of 0, 400 to 499
  // gives 3, 500 to 599 gives 4, and from 600 on it drops back to 3.
  const Case cases[] = {{0, 2}, {399, 2}, {400, 3}, {499, 3}, {500, 4}, {599, 4}, {600, 3}, {900, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    GameWorld game;
    game.World().App().dpi = c.dpi;
    mb::GameObject* constant = game.World().CreateGameObject("Constant");
    // The factor of 1 is what sets this canvas apart. `matched` keeps its default of 0 and must
    // still have it after the step.
    constant->AddComponent<mb::Canvas>()->scaleFactor = 1;
    constant->AddComponent<mallowby::CanvasScalerByDevice>();
    mb::GameObject* matched = game.World().CreateGameObject("Matched");
    matched->AddComponent<mb::Canvas>();
    matched->AddComponent<mallowby::CanvasScalerByDevice>();
    game.Step();
    EXPECT_EQ(constant->GetComponent<mb::Canvas>()->scaleFactor, c.factor);
    EXPECT_EQ(matched->GetComponent<mb::Canvas>()->scaleFactor, 0)
        << "a canvas matched to the screen keeps sizing by it";
  }
}

TEST(PressButton, TheFaceSinksWhilePressedUnlessTheButtonIsNotInteractable) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  OpenSettings(game);
  const std::string path = "SettingsPopup/Panel/PrivacyButton";
  auto* button = game.World().FindByPath(path)->GetComponent<mallowby::PressButton>();
  ASSERT_NE(button, nullptr);
  // With a height of zero the sunk and resting places would be equal, and the test could not fail.
  ASSERT_GT(button->height, 0);
  mb::RectTransform& face = RectOf(game, path + "/Face");
  const mb::Vec2 rest = face.anchoredPosition;
  const mb::Vec2 at = game.ScreenPointOf(path);
  for (const bool interactable : {true, false}) {
    SCOPED_TRACE(interactable ? "interactable" : "not interactable");
    // Changed between presses, while the face is at rest, so each pass covers a full press and
    // release.
    button->interactable = interactable;
    game.Step([&](mb::Input& in) { in.MouseDown(at); });
    // The y axis points up, so sinking means subtracting the button's height.
    const mb::Vec2 sunk = rest - mb::Vec2{0, button->height};
    EXPECT_EQ(face.anchoredPosition, interactable ? sunk : rest);
    game.StepFrames(3);
    game.Step([&](mb::Input& in) { in.MouseUp(at); });
    EXPECT_EQ(face.anchoredPosition, rest);
  }
}

TEST(ExternalLinks, OnlyHttpAndHttpsAddressesWithAHostAreOpened) {
  struct Case {
    const char* address;
    bool opened;
  };
  // The scheme is matched without regard to case. Refused are other schemes, a missing scheme, an
  // empty host, and addresses containing a space or a line break.
  const Case cases[] = {
      {"https://mallowby.example/privacy", true},
      {"http://mallowby.example", true},
      {"HTTPS://Mallowby.example/Privacy?lang=en", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:privacy@mallowby.example", false},
      {"mallowby.example/privacy", false},
      {"", false},
      {"https://", false},
      {"https:///privacy", false},
      {"https://mallowby.example/pri vacy", false},
      {"https://mallowby.example/\n--flag", false},
  };
  mb::MemorySink log;
  mb::ScopedLogSink sink(log);
  mb::RecordingExternalLinks links;
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    // Counted afresh for each case, so every refusal must log exactly one line and every opened
    // address none.
    const size_t refusals = log.CountContaining("[ExternalLinks] Refused");
    EXPECT_EQ(links.Open(c.address), c.opened);
    EXPECT_EQ(log.CountContaining("[ExternalLinks] Refused"), refusals + (c.opened ? 0 : 1));
    if (c.opened) expected.push_back(c.address);
  }
  // Opened addresses are recorded in order and unchanged; the upper-case one is not normalised.
  EXPECT_EQ(links.Opened(), expected);
}

}  // namespace
