// The game's tween recipes, built the way the blob's animator and the popups build them, checked
// against their worked timings: the jump's rise and stretch, a spin cutting a rise short, the
// landing with its idle bob, and the popup openings and closings.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "tests/engine/tween/TweenTestKit.h"

namespace {

using mb::Ease;
using mbtest::ExpectVec3Near;
using mbtest::TweenTest;

// Plays whole animation recipes on plain transforms, advancing time frame by frame through RunFor
// and Frames, and checks poses and finishing times. Completion callbacks write Now() into fields
// that start at -1, so a negative value means that the step has not finished. The blob's recipes
// put one shared id on their tweens and start by killing that id, which is how a new move replaces
// the one in progress. The popup recipes use no id and are run to their end one after another.
constexpr int kShapeAndMotion = 100;
const mb::Vec3 kSquashed{2, 0.1f, 2};
const mb::Vec3 kStretched{0.2f, 2, 0.2f};
constexpr float kJumpDuration = 0.4f;
constexpr float kMaxHeight = 10;

class BlobRecipes : public TweenTest {
 protected:
  BlobRecipes()
      : player(NewTransform("Player")), wrapper(NewTransform("Wrapper", &player)) {}

  // Three per-axis scale tweens of the wrapper, started together.
  void ScalePhase(mb::Sequence& seq, mb::Vec3 to, float duration, Ease ease, bool join) {
    mb::Tween y = tw.LocalScale(wrapper, mb::Axis::Y, to.y, duration).SetEase(ease);
    if (join) {
      seq.Join(y);
    } else {
      seq.Append(y);
    }
    // Join starts a tween together with the one last appended, so x and z run beside y and the
    // phase counts once in the sequence's length.
    seq.Join(tw.LocalScale(wrapper, mb::Axis::X, to.x, duration).SetEase(ease));
    seq.Join(tw.LocalScale(wrapper, mb::Axis::Z, to.z, duration).SetEase(ease));
  }

  // The length grows with the charge: 0.4 * (0.3 + 0.7) = 0.4 s at full charge, 0.4 * 0.37 = 0.148
  // s at 0.1. The shape takes a third of it to stretch and two thirds to settle, so it ends
  // together with the rise.
  void Jump(float charge) {
    const float k = charge;
    const float d = kJumpDuration * (0.3f + 0.7f * k);
    tw.Kill(kShapeAndMotion);
    mb::Sequence shape = tw.Sequence().SetId(kShapeAndMotion);
    const float a = 0.25f * k;
    // At full charge a is 0.25, which gives x and z 1 + 0.25 * (0.2 - 1) = 0.8 and y 1 + 0.25 * (2
    // - 1) = 1.25.
    ScalePhase(shape, {1 + a * (kStretched.x - 1), 1 + a * (kStretched.y - 1), 1 + a * (kStretched.z - 1)}, d / 3,
               Ease::OutCubic, false);
    ScalePhase(shape, {1 + 0.2f * k, 1 - 0.3f * k, 1 + 0.2f * k}, 2 * d / 3, Ease::InOutCubic, false);
    const float y0 = player.Position().y;
    // The rise is a tween outside the sequence, so it needs the id itself; without it a Kill would
    // stop the shape and leave the player rising.
    tw.Move(player, mb::Axis::Y, y0 + k * kMaxHeight, d).SetEase(Ease::OutCubic).SetId(kShapeAndMotion).OnComplete([this] {
      riseEndedAt = Now();
    });
  }

  // Turns at 3600 degrees a second however long it lasts. Killing the id first also drops the
  // completion callback of a rise in progress.
  void Spin(float seconds) {
    tw.Kill(kShapeAndMotion);
    mb::Sequence seq = tw.Sequence().SetId(kShapeAndMotion);
    seq.Append(tw.LocalScale(wrapper, mb::Vec3{2, 0.1f, 2}, 0.2f).SetEase(Ease::OutCubic));
    seq.Join(tw.LocalRotate(wrapper, {0, 360 * seconds * 10, 0}, seconds).SetEase(Ease::Linear));
  }

  // Impact scales both depth and length. At 1, d is 0.44 s and the squash reaches (2, 0.1, 2); at
  // 0.5, d is 0.22 s and it reaches (1.5, 0.55, 1.5). This callback belongs to the y tween alone
  // and fires at d / 3, while the one on the sequence fires at d.
  void Land(float impact) {
    const float m = impact;
    const float d = kJumpDuration * m * 1.1f;
    tw.Kill(kShapeAndMotion);
    mb::Sequence seq = tw.Sequence().SetId(kShapeAndMotion);
    seq.Append(tw.LocalScale(wrapper, mb::Axis::Y, 1 + m * (kSquashed.y - 1), d / 3).SetEase(Ease::OutExpo).OnComplete([this] {
      faceNormalAt = Now();
    }));
    seq.Join(tw.LocalScale(wrapper, mb::Axis::X, 1 + m * (kSquashed.x - 1), d / 3).SetEase(Ease::OutCubic));
    seq.Join(tw.LocalScale(wrapper, mb::Axis::Z, 1 + m * (kSquashed.z - 1), d / 3).SetEase(Ease::OutCubic));
    ScalePhase(seq, {1, 1, 1}, 2 * d / 3, Ease::InOutCubic, false);
    // Idle kills the shared id and starts a new sequence under it from inside this callback, so
    // the tween system has to allow both there.
    seq.OnComplete([this] {
      landedAt = Now();
      Idle();
    });
  }

  // 100 passes of 0.5 s make 50 s. Yoyo turns each pass around, so an even number of them ends at
  // the scale it began with.
  void Idle() {
    tw.Kill(kShapeAndMotion);
    tw.Sequence()
        .Append(tw.LocalScale(wrapper, mb::Vec3{1.2f, 0.8f, 1.2f}, 0.5f).SetEase(Ease::InOutCubic))
        .SetLoops(100, mb::LoopType::Yoyo)
        .SetId(kShapeAndMotion)
        .OnComplete([this] { idleEndedAt = Now(); });
  }

  // Has to stay ahead of wrapper: members are initialised in the order of declaration, and
  // wrapper's parent is the address of player.
  mb::Transform& player;
  mb::Transform& wrapper;
  double riseEndedAt = -1, faceNormalAt = -1, landedAt = -1, idleEndedAt = -1;
};

TEST_F(BlobRecipes, AFullJumpRisesForPointFourSecondsWhileTheWrapperStretchesAndSettles) {
  Jump(1);
  RunFor(0.4 / 3);  // 8 frames: the end of the stretch
  ExpectVec3Near(wrapper.LocalScale(), {0.8f, 1.25f, 0.8f});
  EXPECT_LT(riseEndedAt, 0);
  // Stops one frame short of the 24 that make 0.4 s, so the single frame that follows must be the
  // one that ends the rise.
  RunFor(0.4 - 0.4 / 3 - kStep);
  EXPECT_LT(riseEndedAt, 0);
  Frames(1);
  EXPECT_NEAR(riseEndedAt, 0.4, 1e-6);
  EXPECT_NEAR(player.Position().y, 10, 1e-4f);
  ExpectVec3Near(wrapper.LocalScale(), {1.2f, 0.7f, 1.2f});
}

TEST_F(BlobRecipes, TheWeakestJumpRisesATenthOfTheHeightInPointOneFourEightSeconds) {
  Jump(0.1f);
  RunFor(0.5);
  // 0.148 s is 8.88 frames: the rise ends in the ninth.
  EXPECT_NEAR(riseEndedAt, 9 * kStep, 1e-6);
  EXPECT_NEAR(player.Position().y, 1, 1e-4f);
  ExpectVec3Near(wrapper.LocalScale(), {1.02f, 0.97f, 1.02f});
}

TEST_F(BlobRecipes, ASpinDuringARiseStopsTheRiseWhereItIs) {
  Jump(1);
  RunFor(0.1);
  const float heldAt = player.Position().y;
  // Makes sure the rise was well under way, or holding still would prove nothing.
  ASSERT_GT(heldAt, 1);
  Spin(2);
  RunFor(0.05);
  // 3 frames of ten turns a second: 180 degrees.
  EXPECT_LT(mb::Angle(wrapper.LocalRotation(), mb::Quat::Euler(0, 180, 0)), 0.05f);
  RunFor(1);
  EXPECT_EQ(player.Position().y, heldAt);
  EXPECT_LT(riseEndedAt, 0);  // the jump's completion (the fall) never runs
}

TEST_F(BlobRecipes, AFullLandingSquashesRecoversThenBobsForFiftySecondsBackToItsStart) {
  Land(1);
  RunFor(0.2);
  // d = 0.44: the squash ends at 0.1467 s (frame 9), the recovery at 0.44 s (frame 27).
  EXPECT_NEAR(faceNormalAt, 9 * kStep, 1e-6);
  RunFor(0.25);
  EXPECT_NEAR(landedAt, 27 * kStep, 1e-6);
  RunFor(0.25);
  // 15 frames into a pass of 30; InOutCubic is 0.5 at its middle, so half of the 0.2 change is
  // done.
  ExpectVec3Near(wrapper.LocalScale(), {1.1f, 0.9f, 1.1f}, 2e-3f);  // halfway up the first bob
  RunFor(49.7);
  EXPECT_LT(idleEndedAt, 0);
  RunFor(0.1);
  EXPECT_NEAR(idleEndedAt, landedAt + 50, 1e-3);
  ExpectVec3Near(wrapper.LocalScale(), {1, 1, 1});
}

TEST_F(BlobRecipes, AHalfImpactLandingSquashesHalfAsFarInHalfTheTime) {
  Land(0.5f);
  // The squash lasts 0.0733 s, which is 4.4 frames at the usual step but exactly 44 at 1/600 s, so
  // the pose can be read at its very end.
  RunFor(0.22 / 3, 1.0f / 600);  // d / 3 at half impact
  ExpectVec3Near(wrapper.LocalScale(), {1.5f, 0.55f, 1.5f}, 2e-3f);
}

// A popup: a panel, a full-screen dimmer and its buttons; the canvas flag stands in for the screen.
class PopupRecipes : public TweenTest {
 protected:
  // Adds to the button list without emptying it, so a caller that builds twice clears it first.
  // The panel's position is kept as the fixed point from which HideSlide works out its target.
  void Build(int buttons) {
    panel = &NewTransform("Popup");
    firstPos = panel->Position();
    for (int i = 0; i < buttons; ++i) this->buttons.push_back(&NewTransform("Button", panel));
  }
  // Fades through a getter and a setter, as the dimmer is a plain colour here and not a component.
  // Red, green and blue keep the values they have.
  mb::Tween DimmerAlpha(float alpha, float duration) {
    return tw.Alpha([this] { return dimmer; }, [this](mb::Color c) { dimmer = c; }, alpha, duration);
  }
  // Button i waits 0.2 * i and grows for 0.2 s, so n buttons take 0.2 * n, and the last one
  // reports the end. With no buttons there is no tween to report it, so the time is set at once.
  void Reveal() {
    for (size_t i = 0; i < buttons.size(); ++i) {
      mb::Tween t = tw.LocalScale(*buttons[i], 1.0f, 0.2f).SetEase(Ease::OutCubic).SetDelay(0.2f * i);
      if (i + 1 == buttons.size()) t.OnComplete([this] { doneAt = Now(); });
    }
    if (buttons.empty()) doneAt = Now();
  }
  void Start() { startedAt = Now(); }

  // 0.2 + 0.15 + 0.15 = 0.5 s, then Reveal: 1.1 s with three buttons. The dimmer is cleared first
  // because the fade alters alpha alone and would keep its old tint.
  void ShowPop() {
    Start();
    panel->SetLocalScale({0, 0, 0});
    dimmer = mb::Color::Clear();
    for (auto* b : buttons) b->SetLocalScale({0, 0, 0});
    canvas = true;
    tw.Sequence()
        .Append(DimmerAlpha(0.8f, 0.2f))
        .Append(tw.LocalScale(*panel, 1.1f, 0.15f).SetEase(Ease::OutCubic))
        .Append(tw.LocalScale(*panel, 1.0f, 0.15f).SetEase(Ease::InOutCubic))
        .OnComplete([this] { Reveal(); });
  }
  // The dimmer joins the panel's second tween, so that part lasts 0.05 + 0.1 = 0.15 s. The buttons
  // shrink one after another beside it, 0.3 s for three, and the longer part decides: 0.3 s with
  // three buttons, 0.15 s with none.
  void HidePop() {
    Start();
    mb::Sequence panelPart = tw.Sequence()
                                 .Append(tw.LocalScale(*panel, 1.1f, 0.05f).SetEase(Ease::InOutCubic))
                                 .Append(tw.LocalScale(*panel, 0.0f, 0.05f).SetEase(Ease::OutCubic))
                                 .Join(DimmerAlpha(0, 0.1f));
    mb::Sequence buttonPart = tw.Sequence();
    for (auto* b : buttons) buttonPart.Append(tw.LocalScale(*b, 0.0f, 0.1f).SetEase(Ease::Linear));
    tw.Sequence().Append(panelPart).Join(buttonPart).OnComplete([this] { Hidden(); });
  }
  // Buttons go first, one by one, then the panel slides while the dimmer fades: 3 * 0.05 + 0.1 =
  // 0.25 s, or 0.1 s without buttons.
  void HideSlide() {
    Start();
    mb::Sequence seq = tw.Sequence();
    for (auto* b : buttons) seq.Append(tw.LocalScale(*b, 0.0f, 0.05f).SetEase(Ease::Linear));
    seq.Append(tw.Move(*panel, firstPos - mb::Vec3{0, 2000, 0}, 0.1f).SetEase(Ease::Linear))
        .Join(DimmerAlpha(0, 0.1f).SetEase(Ease::Linear))
        .OnComplete([this] { Hidden(); });
  }
  void Hidden() {
    canvas = false;
    doneAt = Now();
  }
  double Took() const { return doneAt - startedAt; }

  mb::Transform* panel = nullptr;
  std::vector<mb::Transform*> buttons;
  mb::Vec3 firstPos;
  mb::Color dimmer{0.3f, 0.6f, 0.9f, 1};
  bool canvas = false;
  double startedAt = 0, doneAt = -1;
};

TEST_F(PopupRecipes, TransitionsTakeTheirWorkedTimes) {
  struct Case {
    int buttons;
    double showPop, hidePop, hideSlide;
  };
  const Case cases[] = {{3, 1.1, 0.3, 0.25}, {0, 0.5, 0.15, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buttons << " buttons");
    buttons.clear();
    Build(c.buttons);
    doneAt = -1;

    ShowPop();
    RunFor(c.showPop - kStep);
    EXPECT_LT(doneAt, 0) << "open too early";
    RunFor(0.5);
    EXPECT_NEAR(Took(), c.showPop, 1e-6);
    EXPECT_TRUE(canvas);
    EXPECT_EQ(dimmer.r, 0);  // black whatever it was, at 0.8
    EXPECT_NEAR(dimmer.a, 0.8f, 1e-5f);
    ExpectVec3Near(panel->LocalScale(), {1, 1, 1});
    for (auto* b : buttons) ExpectVec3Near(b->LocalScale(), {1, 1, 1});

    // Reset by hand, or a transition that never finished would be judged by the time the previous
    // one left behind.
    doneAt = -1;
    HidePop();
    RunFor(1);
    EXPECT_NEAR(Took(), c.hidePop, 1e-6);
    EXPECT_FALSE(canvas);
    EXPECT_EQ(dimmer.a, 0);
    ExpectVec3Near(panel->LocalScale(), {0, 0, 0});

    doneAt = -1;
    HideSlide();  // closing a closed popup plays on the hidden panel and hides again
    RunFor(1);
    EXPECT_NEAR(Took(), c.hideSlide, 1e-6);
    ExpectVec3Near(panel->Position(), firstPos - mb::Vec3{0, 2000, 0}, 1e-3f);
    // Nothing may be left running once the three transitions are over.
    EXPECT_EQ(tw.ActiveCount(), 0u);
  }
}

}  // namespace
