// Touch, mouse and key input into the press, release and back streams, with a button on screen.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/InteractionManager.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::InteractionManager;

// The button is 300 x 120, so a point 660 units away on the y axis misses it wherever its pivot
// lies.
constexpr mb::Vec2 kButton{540, 960};
constexpr mb::Vec2 kOutside{540, 300};

// Counts what the manager publishes, so that a test can feed input and compare running totals. The
// counts are never reset within a test: each ExpectCounts states the sum since the fixture was
// built.
class Input : public ::testing::Test {
 protected:
  Input() {
    mb::GameObject* canvas = world.CreateGameObject("Canvas");
    canvas->AddComponent<mb::Canvas>()->scaleFactor = 1;
    canvas->AddComponent<mb::RectTransform>();
    mb::GameObject* button = world.CreateGameObject("Button", &canvas->GetTransform());
    auto* rt = button->AddComponent<mb::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = kButton;
    rt->sizeDelta = {300, 120};
    button->AddComponent<mb::Image>();
    manager = world.CreateGameObject("Input")->AddComponent<InteractionManager>();
    // The handlers capture the fixture. The bag is declared after the game and so is destroyed
    // before it, which ends the subscriptions while the manager's world still exists.
    manager->OnTouchDown().Subscribe([this] { ++downs; }).AddTo(bag);
    manager->OnTouchUp().Subscribe([this] { ++ups; }).AddTo(bag);
    manager->OnEscape().Subscribe([this] { ++escapes; }).AddTo(bag);
    Step();  // the first layout, so the pointer test knows the button
  }
  void Step(const mbtest::GameWorld::Feed& feed = {}) { game.Step(feed); }
  void Tap(mb::Vec2 p) { game.Tap(p); }
  void Click(mb::Vec2 p) { game.Click(p); }
  void ExpectCounts(int d, int u) {
    EXPECT_EQ(downs, d);
    EXPECT_EQ(ups, u);
  }

  // Must stay ahead of the world reference, which is initialised from it.
  mbtest::GameWorld game;  // screens of 1080 x 1920
  mb::World& world = game.World();
  InteractionManager* manager = nullptr;
  mb::DisposeBag bag;
  int downs = 0, ups = 0, escapes = 0;
};

TEST_F(Input, ATapOnAButtonPublishesNothingAndTheNextTapOutsidePublishesBoth) {
  Tap(kButton);
  ExpectCounts(0, 0);
  Tap(kOutside);
  ExpectCounts(1, 1);
}

TEST_F(Input, AMouseClickOnAButtonPublishesNothingAndOneOutsidePublishesBoth) {
  Click(kButton);
  ExpectCounts(0, 0);
  // Press and release arrive in the same step, so the filter can't depend on having seen the
  // pointer in an earlier frame.
  Step([](mb::Input& in) {  // within one frame
    in.MouseDown(kButton);
    in.MouseUp(kButton);
  });
  ExpectCounts(0, 0);
  Click(kOutside);
  ExpectCounts(1, 1);
  Step([](mb::Input& in) {
    in.MouseDown(kOutside);
    in.MouseUp(kOutside);
  });
  ExpectCounts(2, 2);
}

// The filter looks at the pointer's place at each event, not at where the touch began: the press
// outside counts, the release over the button doesn't. The totals therefore stay uneven, and the
// next full tap takes them from 1, 0 to 2, 1.
TEST_F(Input, AFingerThatSlidesOntoAButtonHasItsReleaseSwallowed) {
  Step([](mb::Input& in) { in.TouchBegin(0, kOutside); });
  ExpectCounts(1, 0);
  Step([](mb::Input& in) { in.TouchMove(0, kButton); });
  Step([](mb::Input& in) { in.TouchEnd(0, kButton); });
  ExpectCounts(1, 0);
  Tap(kOutside);
  ExpectCounts(2, 1);
}

TEST_F(Input, TheSpaceBarIsNeverFilteredAndEscapePublishesOncePerPress) {
  Step([](mb::Input& in) {
    // The finger stays down on the button throughout, so the single press counted below can only
    // come from the space bar, and holding it for another frame adds none.
    in.TouchBegin(0, kButton);
    in.KeyPress(mb::Key::Space);
  });
  Step();
  ExpectCounts(1, 0);
  Step([](mb::Input& in) { in.KeyRelease(mb::Key::Space); });
  ExpectCounts(1, 1);
  Step([](mb::Input& in) { in.KeyPress(mb::Key::Escape); });
  Step();
  Step([](mb::Input& in) { in.KeyRelease(mb::Key::Escape); });
  EXPECT_EQ(escapes, 1);
}

}  // namespace
