// The popups' openings and closings, on a popup built in code: their timings frame by frame, the
// dimmer's colour, the panel's resting place, and closings of a popup that is already closed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/UIPopupController.h"
#include "tests/support/GameWorld.h"

namespace {

using mb::Vec2;
using mb::Vec3;

// Plays a popup's openings and closings by frames and checks when each ends and what it leaves
// behind. Rig builds a world of its own with a hidden popup, wires the parts in by hand and steps
// one frame so that the popup notes its resting place; the tests then call a transition and step
// the rig's game. Transition pairs a call with the Rig check that tells its end, so one loop can
// run all four. An opening ends when panel, dimmer and buttons reach their final look, a closing
// when the canvas goes off.
constexpr Vec2 kRest{0, 30};  // the panel's anchored position in the scene

class TestPopup final : public mallowby::UIPopupController {
 public:
  // Hands the base class its parts. It has to run before the first frame, because the popup's
  // start takes the panel's resting place.
  void Wire(mb::GameObject* panel, mb::Image* dimmer, const std::vector<mb::GameObject*>& buttons) {
    _popup = panel;
    _bgScreen = dimmer;
    for (mb::GameObject* b : buttons) _buttons.emplace_back(b);
  }
};

// A popup as the prefabs build one: a hidden canvas, a full-screen dimmer, a panel and its buttons.
class Rig {
 public:
  explicit Rig(int buttons) {
    mb::World& world = game.World();
    root = world.CreateGameObject("Popup");
    canvas = root->AddComponent<mb::Canvas>();
    canvas->SetEnabled(false);
    root->AddComponent<mb::RectTransform>();
    mb::GameObject* dim = world.CreateGameObject("Dimmer", &root->GetTransform());
    dim->AddComponent<mb::RectTransform>()->Stretch();
    dimmer = dim->AddComponent<mb::Image>();
    panel = world.CreateGameObject("Panel", &root->GetTransform());
    panelRect = panel->AddComponent<mb::RectTransform>();
    panelRect->anchoredPosition = kRest;
    panelRect->sizeDelta = {900, 1200};
    panel->AddComponent<mb::Image>();
    for (int i = 0; i < buttons; ++i) {
      mb::GameObject* b = world.CreateGameObject("Button" + std::to_string(i), &panel->GetTransform());
      b->AddComponent<mb::RectTransform>();
      this->buttons.push_back(b);
    }
    popup = root->AddComponent<TestPopup>();
    popup->Wire(panel, dimmer, this->buttons);
    game.Step();  // the popup starts: its resting place is taken
  }

  bool Near(Vec3 a, Vec3 b, float tolerance) const {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
  }
  Vec2 Place() const { return panelRect->anchoredPosition; }
  // With no buttons the loop finds nothing to refuse and the answer is true, so those cases wait
  // only for the panel and the dimmer.
  bool ButtonsShown() const {
    for (mb::GameObject* b : buttons)
      if (!Near(b->GetTransform().LocalScale(), Vec3::One(), 1e-4f)) return false;
    return true;
  }
  bool DimmerShown() const { return dimmer->color == mb::Color{0, 0, 0, 0.8f}; }
  // An opening's end: every part as it stays.
  bool PoppedIn() const {
    return Near(panel->GetTransform().LocalScale(), Vec3::One(), 1e-4f) && DimmerShown() && ButtonsShown();
  }
  bool SlidIn() const {
    return std::fabs(Place().x - kRest.x) <= 1e-3f && std::fabs(Place().y - kRest.y) <= 1e-3f && DimmerShown() &&
           ButtonsShown();
  }
  bool Closed() const { return !canvas->Enabled(); }

  // Declared first, so it is destroyed last; the pointers below refer to objects that belong to
  // its world.
  mbtest::GameWorld game;
  mb::GameObject* root = nullptr;
  mb::Canvas* canvas = nullptr;
  mb::Image* dimmer = nullptr;
  mb::GameObject* panel = nullptr;
  mb::RectTransform* panelRect = nullptr;
  std::vector<mb::GameObject*> buttons;
  TestPopup* popup = nullptr;
};

struct Transition {
  const char* name;
  void (mallowby::UIPopupController::*call)();
  bool opens;
  bool (Rig::*done)() const;
};
const Transition kShowPop{"ShowPop", &mallowby::UIPopupController::ShowPop, true, &Rig::PoppedIn};
const Transition kShowSlide{"ShowSlide", &mallowby::UIPopupController::ShowSlide, true, &Rig::SlidIn};
const Transition kHidePop{"HidePop", &mallowby::UIPopupController::HidePop, false, &Rig::Closed};
const Transition kHideSlide{"HideSlide", &mallowby::UIPopupController::HideSlide, false, &Rig::Closed};

TEST(PopupTransitions, EachEndsInTheFrameOfItsWorkedTimingWithThreeButtonsAndWithNone) {
  struct Case {
    const Transition& transition;
    int buttons;
    int frames;  // at 60 frames a second
  };
  // The counts fit simple sums. An opening takes 30 frames and 12 more for each button: 30 + 3 x
  // 12 = 66. HidePop takes 6 a button but at least 9, so three, two, one and no buttons give 18,
  // 12, 9 and 9. HideSlide takes 6 and 3 more a button: 6 + 3 x 3 = 15.
  const Case cases[] = {
      {kShowPop, 3, 66}, {kShowSlide, 3, 66}, {kHidePop, 3, 18}, {kHideSlide, 3, 15},
      {kShowPop, 0, 30}, {kShowSlide, 0, 30}, {kHidePop, 0, 9},  {kHideSlide, 0, 6},
      {kShowPop, 1, 42}, {kHidePop, 2, 12},   {kHidePop, 1, 9},  {kHideSlide, 1, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.transition.name) + " with " + std::to_string(c.buttons) + " buttons");
    Rig rig(c.buttons);
    if (!c.transition.opens) {
      // Open first, the way this closing's popup opens.
      (rig.popup->*(c.transition.call == kHidePop.call ? kShowPop.call : kShowSlide.call))();
      // 1.5 s is 90 frames, more than the longest opening's 66, so the closing starts from a popup
      // at rest.
      rig.game.StepSeconds(1.5f);
      ASSERT_TRUE(rig.canvas->Enabled());
    }
    (rig.popup->*c.transition.call)();
    EXPECT_TRUE(rig.canvas->Enabled()) << "the canvas shows from the call on, and stays until a closing ends";
    // Stopping one frame short and then stepping once pins the exact frame: an end that comes
    // early fails here and a late one fails after the last step.
    rig.game.StepFrames(c.frames - 1);
    EXPECT_FALSE((rig.*c.transition.done)()) << "one frame early";
    EXPECT_EQ(rig.canvas->Enabled(), true);
    rig.game.Step();
    EXPECT_TRUE((rig.*c.transition.done)());
  }
}

TEST(PopupTransitions, TheButtonsPopInOneAfterAnotherAfterTheOpening) {
  Rig rig(3);
  rig.popup->ShowPop();
  for (mb::GameObject* b : rig.buttons) EXPECT_EQ(b->GetTransform().LocalScale(), Vec3::Zero());
  const auto scale = [&](int i) { return rig.buttons[static_cast<size_t>(i)]->GetTransform().LocalScale().x; };
  rig.game.StepFrames(30 + 12);  // 0.5 s of opening, then 0.2 s: the first button is in
  EXPECT_FLOAT_EQ(scale(0), 1);
  // Frame 42 is both the first button's end and the second's start, so the second is given a small
  // tolerance; the third has not begun and must be exactly 0.
  EXPECT_LT(scale(1), 0.01f) << "the second starts 0.2 s after the first";
  EXPECT_EQ(scale(2), 0);
  rig.game.StepFrames(12);
  EXPECT_FLOAT_EQ(scale(1), 1);
  EXPECT_LT(scale(2), 0.01f);
}

TEST(PopupTransitions, AnOpeningLeavesTheDimmerBlackAndAClosingFadesOnlyItsAlpha) {
  const std::pair<const Transition*, const Transition*> pairs[] = {{&kShowPop, &kHidePop}, {&kShowSlide, &kHideSlide}};
  for (const auto& [open, close] : pairs) {
    SCOPED_TRACE(open->name);
    Rig rig(2);
    // A colour that is neither black nor clear, so the opening has to set all four channels.
    rig.dimmer->color = {1, 0.5f, 0.5f, 0.3f};
    (rig.popup->*open->call)();
    EXPECT_EQ(rig.dimmer->color, (mb::Color{0, 0, 0, 0})) << "transparent black from the call on";
    rig.game.StepSeconds(1.2f);
    EXPECT_EQ(rig.dimmer->color, (mb::Color{0, 0, 0, 0.8f}));

    // With black here, a closing that faded to plain black would pass too; the tint shows that
    // red, green and blue stay.
    rig.dimmer->color = {0.9f, 0.4f, 0.6f, 0.8f};
    (rig.popup->*close->call)();
    rig.game.StepSeconds(0.5f);
    EXPECT_EQ(rig.dimmer->color, (mb::Color{0.9f, 0.4f, 0.6f, 0}));
  }
}

TEST(PopupTransitions, ASlideRisesFromTwoThousandBelowTheRestingPlaceTakenAtStartAndDropsBackThere) {
  Rig rig(1);
  rig.panelRect->anchoredPosition = {200, -400};  // moved since the start
  rig.popup->ShowSlide();
  // The slide starts at 30 - 2000 = -1970 with x = 0, worked from the resting place and not from
  // the {200, -400} the panel was moved to.
  EXPECT_EQ(rig.Place(), (Vec2{kRest.x, kRest.y - 2000}));
  rig.game.StepSeconds(0.2f);
  EXPECT_EQ(rig.Place(), (Vec2{kRest.x, kRest.y - 2000})) << "the panel waits for the dimmer";
  rig.game.StepSeconds(0.15f);
  EXPECT_GT(rig.Place().y, kRest.y - 2000);
  EXPECT_LT(rig.Place().y, kRest.y);
  rig.game.StepSeconds(0.2f);
  EXPECT_EQ(rig.Place(), kRest);

  rig.game.StepSeconds(1);
  rig.popup->HideSlide();
  rig.game.StepSeconds(0.2f);
  EXPECT_EQ(rig.Place(), (Vec2{kRest.x, kRest.y - 2000}));
  // The UI's layout keeps the panel where the slide put it.
  rig.canvas->SetEnabled(true);
  rig.game.Step();
  EXPECT_EQ(rig.Place(), (Vec2{kRest.x, kRest.y - 2000}));
}

TEST(PopupTransitions, ClosingAClosedPopupPlaysOnTheHiddenPanelAndNeverShowsIt) {
  for (const Transition* close : {&kHidePop, &kHideSlide}) {
    SCOPED_TRACE(close->name);
    Rig rig(2);
    (rig.popup->*close->call)();
    // Thirty frames outlast both closings with two buttons (12 frames each). The canvas is checked
    // in every one, because a brief showing would not be seen at the end.
    for (int frame = 0; frame < 30; ++frame) {
      rig.game.Step();
      ASSERT_FALSE(rig.canvas->Enabled()) << "frame " << frame;
    }
    if (close == &kHidePop)
      EXPECT_EQ(rig.panel->GetTransform().LocalScale(), Vec3::Zero());
    else
      EXPECT_EQ(rig.Place(), (Vec2{kRest.x, kRest.y - 2000}));
  }
}

TEST(PopupTransitions, ALaterCallRunsAlongsideAndAClosingStillHidesTheCanvasWhenItEnds) {
  Rig rig(3);
  rig.popup->ShowPop();
  rig.game.StepSeconds(1.5f);
  rig.popup->HidePop();
  rig.game.StepFrames(6);
  rig.popup->ShowPop();  // opened again before the closing ended
  // 6 + 11 = 17 frames since HidePop(), one short of its 18 for three buttons. ShowPop() does not
  // cancel the closing.
  rig.game.StepFrames(11);
  EXPECT_TRUE(rig.canvas->Enabled());
  rig.game.Step();
  EXPECT_FALSE(rig.canvas->Enabled()) << "the closing ends 0.3 s after its call, whatever came since";
}

TEST(PopupTransitions, AnOpenPopupCatchesThePointerAndAClosingOneLetsItThrough) {
  for (const auto& [open, close] : {std::pair{&kShowPop, &kHidePop}, std::pair{&kShowSlide, &kHideSlide}}) {
    SCOPED_TRACE(close->name);
    Rig rig(2);
    mb::UiSystem& ui = rig.game.Engine().Ui();
    const Vec2 middle{540, 960};
    (rig.popup->*open->call)();
    rig.game.StepSeconds(1);
    ASSERT_NE(ui.Raycast(middle), nullptr);
    (rig.popup->*close->call)();
    rig.game.Step();
    EXPECT_TRUE(rig.canvas->Enabled()) << "still closing";
    // The canvas is still on, so the closing itself must stop the popup from catching the pointer;
    // the later opening has to turn that back on.
    EXPECT_EQ(ui.Raycast(middle), nullptr);
    rig.game.StepSeconds(1);
    (rig.popup->*open->call)();
    rig.game.Step();
    EXPECT_NE(ui.Raycast(middle), nullptr) << "opened again";
  }
}

TEST(PopupTransitions, APopupsTweensEndWithItsObject) {
  for (int frames : {3, 35}) {  // in the opening's sequence; in the buttons' reveal
    SCOPED_TRACE(frames);
    Rig rig(3);
    auto* tweens = rig.game.World().Get<mb::TweenManager>();
    rig.popup->ShowPop();
    rig.game.StepFrames(frames);
    // Without this the final count of 0 would also pass if nothing had been running.
    ASSERT_GT(tweens->ActiveCount(), 0u);
    rig.game.World().Destroy(rig.root);
    rig.game.StepFrames(2);
    EXPECT_EQ(tweens->ActiveCount(), 0u);
  }
}

}  // namespace
