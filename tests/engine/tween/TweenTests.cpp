// Single tweens driven through a real world: timing, start capture, loops, time scale, handles,
// ids and links, callbacks that change the tween set, and bad input.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "tests/engine/tween/TweenTestKit.h"

namespace {

using mbtest::ExpectVec3Near;
using mbtest::TweenTest;

// Each test builds tweens on the fixture's manager, steps the world by whole frames and compares
// the tweened value, the callback counts and the handle's state. The fixture's FloatOn binds a
// tween to a plain float by reference, so that float must outlive the tween's last step; tests
// that declare it in an inner scope finish or kill the tween before the scope closes. At 60 Hz a
// run of 0.25 s is 15 frames. Setters are chained on the returned handle before the first step,
// except where changing a running tween is the point.
class Tweens : public TweenTest {
 protected:
  mb::Tween FloatOn(float& x, float end, float duration) {
    return tw.Float([&x] { return x; }, [&x](float v) { x = v; }, end, duration);
  }
};

TEST_F(Tweens, DefaultEaseIsOutQuadAndTheEndIsReachedInTheFrameOfItsTime) {
  float x = 0;
  int completions = 0;
  double completedAt = -1;
  FloatOn(x, 10, 0.5f).OnComplete([&] {
    ++completions;
    completedAt = Now();
  });
  RunFor(0.25);
  EXPECT_NEAR(x, 7.5f, 1e-3f);  // OutQuad(0.5) = 0.75
  RunFor(0.25);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_NEAR(completedAt, 0.5, 1e-6);
  // Ten spare frames, so that a finished tween left in the running set would show as a second
  // completion.
  Frames(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(Tweens, TheEndValueIsExactWhateverTheDuration) {
  // 0.007 x 64 and 0.011 x 32: durations whose float reciprocal times the duration falls short of 1.
  const float durations[] = {0.1f, 0.3f, 1.0f / 3, 0.007f * 64, 0.011f * 32};
  const mb::Ease eases[] = {mb::Ease::Linear, mb::Ease::OutQuad, mb::Ease::OutBack, mb::Ease::OutElastic};
  for (float d : durations) {
    for (mb::Ease ease : eases) {
      float x = 0.3f;
      FloatOn(x, 0.8f, d).SetEase(ease);
      // The extra 0.05 s is needed because RunFor rounds to whole frames: 0.352 s alone gives 21
      // frames, or 0.35 s, which stops short of the end.
      RunFor(d + 0.05);
      // Compared without a tolerance: a last step taken at a progress just under 1 could leave x a
      // rounding error away from 0.8f.
      EXPECT_EQ(x, 0.8f) << d << " " << mb::EaseName(ease);
    }
  }
}

TEST_F(Tweens, StartValueIsCapturedWhenTheDelayEnds) {
  float x = 0;
  FloatOn(x, 10, 1).SetDelay(0.5f).SetEase(mb::Ease::Linear);
  RunFor(0.25);
  EXPECT_EQ(x, 0);  // nothing applied during the delay
  x = 4;            // someone else moves the value before the tween starts
  RunFor(0.75);     // 0.5 s into the tween
  // Half of the way from 4 to 10 is 7. A start captured at creation, when x was 0, would give 5.
  EXPECT_NEAR(x, 7, 1e-3f);
}

TEST_F(Tweens, ATweenMadeInAnUpdateEndsWhenARoutineOfTheSameLengthResumes) {
  struct Maker : mb::Component {
    double tweenDone = -1, routineDone = -1;
    float x = 0;
    bool made = false;
    void Update() override {
      if (made) return;
      made = true;
      // A local struct cannot reach the fixture's tw member, so the component asks its world for
      // the manager.
      auto& tw = *GetWorld().Get<mb::TweenManager>();
      tw.Float([this] { return x; }, [this](float v) { x = v; }, 1, 0.5f).OnComplete([this] {
        tweenDone = GetTime().time;
      });
      StartRoutine(Wait());
    }
    mb::Routine Wait() {
      co_await mb::WaitForSeconds(0.5);
      routineDone = GetTime().time;
    }
  };
  auto* maker = world.CreateGameObject("Maker")->AddComponent<Maker>();
  // Both are made in frame 1 and last 30 frames, so 40 frames leave room to spare.
  Frames(40);
  // Both times start at -1 and would compare equal if neither had ended, so this has to hold
  // before they are compared.
  ASSERT_GT(maker->routineDone, 0);
  EXPECT_DOUBLE_EQ(maker->tweenDone, maker->routineDone);
  EXPECT_NEAR(maker->tweenDone, kStep + 0.5, 1e-6);
}

TEST_F(Tweens, ZeroDurationCompletesOnItsFirstUpdateWithTheEndValue) {
  float x = 1;
  int completions = 0;
  FloatOn(x, 5, 0).OnComplete([&] { ++completions; });
  EXPECT_EQ(x, 1);
  world.GetTime().timeScale = 0;  // even a stopped clock finishes it
  Frames(1);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(completions, 1);
}

// One row of the loop table, for a linear 0 to 10 tween with loops of 0.2 s. One and a half loops
// is 5 for either type, half way back for yoyo and half way up again for restart, so only
// expectedEnd tells the types apart.
struct LoopCase {
  int loops;
  mb::LoopType type;
  float expectedEnd;
  float expectedAtOneAndAHalfLoops;
};

TEST_F(Tweens, LoopsEndWhereTheirTypeAndCountSay) {
  const LoopCase cases[] = {
      {2, mb::LoopType::Yoyo, 0, 5},     // back where it started
      {3, mb::LoopType::Yoyo, 10, 5},    // odd count ends at the target
      {2, mb::LoopType::Restart, 10, 5},
      {100, mb::LoopType::Yoyo, 0, 5},
  };
  for (const LoopCase& c : cases) {
    for (bool inSequence : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.loops << (c.type == mb::LoopType::Yoyo ? " yoyo" : " restart")
                                      << (inSequence ? " in a sequence" : ""));
      float x = 0;
      int completions = 0;
      mb::Tween t = FloatOn(x, 10, 0.2f).SetEase(mb::Ease::Linear);
      if (inSequence) {
        // Here the sequence does the looping and the tween inside it is a single pass; the results
        // must match a tween that loops by itself.
        tw.Sequence().Append(t).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
      } else {
        t.SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
      }
      RunFor(0.3);
      EXPECT_NEAR(x, c.expectedAtOneAndAHalfLoops, 1e-3f);
      RunFor(0.2 * c.loops - 0.3);
      EXPECT_NEAR(x, c.expectedEnd, 1e-3f);
      EXPECT_EQ(completions, 1);
      Frames(3);
      EXPECT_NEAR(x, c.expectedEnd, 1e-3f);
      // Also guards the next round: x goes out of scope here, and a tween still running would
      // write through a dead reference.
      EXPECT_EQ(tw.ActiveCount(), 0u);
    }
  }
}

TEST_F(Tweens, EndlessLoopsRunUntilKilledAndCompleteStopsAtALoopEnd) {
  float x = 0;
  int completions = 0;
  mb::Tween t = FloatOn(x, 1, 0.1f).SetEase(mb::Ease::Linear).SetLoops(-1, mb::LoopType::Yoyo);
  t.OnComplete([&] { ++completions; });
  // 10.05 s is 100 whole loops of 0.1 s and half of another. After an even number of yoyo loops x
  // is back at 0, so it now stands at 0.5 on the way up.
  RunFor(10.05);
  EXPECT_TRUE(t.IsActive());
  EXPECT_NEAR(x, 0.5f, 1e-2f);
  t.Complete();  // the 101st loop runs forwards: its end is the target
  EXPECT_NEAR(x, 1, 1e-5f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweens, UnscaledTweensIgnoreTheTimeScale) {
  float scaled = 0, unscaled = 0;
  FloatOn(scaled, 1, 0.5f);
  FloatOn(unscaled, 1, 0.5f).SetUnscaled();
  world.GetTime().timeScale = 0;
  RunFor(0.5);
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(unscaled, 1);
  world.GetTime().timeScale = 0.5f;
  // RunFor counts step time before scaling: 60 frames at half speed advance the scaled clock by
  // 0.5 s, just the length of the tween that stood still until now.
  RunFor(1.0);
  EXPECT_EQ(scaled, 1);
}

TEST_F(Tweens, AStaleHandleCannotTouchTheTweenThatReusedItsSlot) {
  float a = 0, b = 0;
  mb::Tween old = FloatOn(a, 1, 1);
  old.Kill();
  mb::Tween fresh = FloatOn(b, 1, 1).SetId(3);
  // Without the reused slot the rest would prove nothing, hence the assert.
  ASSERT_EQ(old.Index(), fresh.Index());
  EXPECT_FALSE(old.IsActive());
  // Had any of this reached the new tween, the 5 s delay would hold b at 0 through the run below,
  // or the completion would fail the test.
  old.SetId(3).SetDelay(5).OnComplete([] { FAIL(); });
  old.Kill();
  old.Complete();
  EXPECT_TRUE(fresh.IsActive());
  EXPECT_EQ(fresh.Id(), 3);
  RunFor(1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // A default-made handle refers to no tween; setters and Kill on it must do nothing.
  mb::Tween empty;
  empty.SetEase(mb::Ease::InCubic).Kill();
  EXPECT_FALSE(empty.IsActive());
}

TEST_F(Tweens, KillByIdStopsEveryTweenOfTheGroupWithoutCompleting) {
  float a = 0, b = 0, c = 0;
  int completions = 0;
  FloatOn(a, 1, 1).SetId(100).OnComplete([&] { ++completions; });
  tw.Sequence().Append(FloatOn(b, 1, 1)).SetId(100).OnComplete([&] { ++completions; });
  FloatOn(c, 1, 1).SetId(200);
  RunFor(0.5);
  EXPECT_TRUE(tw.IsTweening(100));
  // Two, not three: the id sits on the single tween and on the sequence, and the tween inside the
  // sequence is not counted but stops along with it.
  EXPECT_EQ(tw.Kill(100), 2);
  const float aHeld = a, bHeld = b;
  RunFor(1);
  EXPECT_EQ(a, aHeld);
  EXPECT_EQ(b, bHeld);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(tw.IsTweening(100));
}

TEST_F(Tweens, CallbacksMayKillCompleteAndCreateTweensIncludingTheirOwn) {
  {
    SCOPED_TRACE("update kills its own id");
    float x = 0;
    int completions = 0, updates = 0;
    mb::Tween t = FloatOn(x, 1, 1).SetId(7).OnComplete([&] { ++completions; });
    t.OnUpdate([&] {
      ++updates;
      tw.Kill(7);
    });
    RunFor(1);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(t.IsActive());
    // One frame of OutQuad is 1 - (59/60)^2, about 0.033, so x cannot have moved further than
    // that.
    EXPECT_LT(x, 0.1f);
  }
  {
    SCOPED_TRACE("completion kills its id and starts a successor with the same id");
    float x = 0, y = 0;
    // The kill comes before the successor is made, so it must take only the ending tween. The
    // successor then needs its full 0.1 s from this frame on, which the second run checks.
    FloatOn(x, 1, 0.1f).SetId(8).OnComplete([&] {
      tw.Kill(8);
      FloatOn(y, 1, 0.1f).SetId(8);
    });
    RunFor(0.1);
    EXPECT_TRUE(tw.IsTweening(8));
    RunFor(0.1);
    EXPECT_EQ(y, 1);
  }
  {
    SCOPED_TRACE("update completes its own id: one completion, end value");
    float x = 0;
    int completions = 0;
    // Complete is called from inside the tween's own update and again from its own completion; the
    // second call must not complete it twice.
    FloatOn(x, 1, 1).SetId(9).OnUpdate([&] { tw.Complete(9); }).OnComplete([&] {
      ++completions;
      tw.Complete(9);
    });
    Frames(3);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(completions, 1);
  }
  {
    SCOPED_TRACE("a callback creates more tweens than the pool holds");
    // Sized once and never grown, because each tween keeps a reference to its element.
    std::vector<float> values(600, 0.0f);
    float x = 0;
    FloatOn(x, 1, 0.05f).OnComplete([&] {
      for (float& v : values) FloatOn(v, 1, 0.05f);
    });
    RunFor(0.2);
    for (float v : values) ASSERT_EQ(v, 1);
  }
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

// A change made to a running tween, and what must follow. The change is a plain function pointer
// that cannot capture, so the update counter is passed in.
struct RunningChange {
  const char* name;
  void (*change)(mb::Tween& t, int& updates);
  float expectedAtThreeQuarters;  // of a linear 0 -> 1 over 1 s changed at 0.5 s
  int expectedUpdates;
};

// Options set on a running float tween take effect at once and its clock moves on exactly one step
// a frame, whether they are set between frames or by another tween's completion during the pass.
TEST_F(Tweens, ARunningTweenTakesNewOptionsWithoutLosingOrRepeatingAFrame) {
  // At 0.75 s InQuad gives 0.75 x 0.75 = 0.5625, as the new ease applies to the whole progress and
  // not from the change on. A delay of 0.25 s leaves 0.75 - 0.25 = 0.5. The update callback sees
  // the 15 frames of the last 0.25 s.
  const RunningChange cases[] = {
      {"ease", [](mb::Tween& t, int&) { t.SetEase(mb::Ease::InQuad); }, 0.5625f, 0},
      {"unscaled", [](mb::Tween& t, int&) { t.SetUnscaled(); }, 0.75f, 0},
      {"one loop again", [](mb::Tween& t, int&) { t.SetLoops(1); }, 0.75f, 0},
      {"update callback", [](mb::Tween& t, int& updates) { t.OnUpdate([&updates] { ++updates; }); }, 0.75f, 15},
      {"delay", [](mb::Tween& t, int&) { t.SetDelay(0.25f); }, 0.5f, 0},  // the clock counts from the start
      {"complete", [](mb::Tween& t, int&) { t.Complete(); }, 1, 0},
  };
  for (const RunningChange& c : cases) {
    for (bool fromCallback : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (fromCallback ? " from a completion" : " between frames"));
      float x = 0, other = 0;
      int updates = 0, completions = 0;
      mb::Tween t = FloatOn(x, 1, 1).SetEase(mb::Ease::Linear).OnComplete([&] { ++completions; });
      // Made after t and ending in frame 30, so t has already had its step when the change
      // arrives. That is why both ways of changing it expect the same numbers.
      if (fromCallback) FloatOn(other, 1, 0.5f).OnComplete([&] { c.change(t, updates); });
      RunFor(0.5);
      // From a completion the change has already been made by now, and "complete" has put x at 1,
      // so the midpoint is checked only for changes between frames.
      if (!fromCallback) {
        EXPECT_NEAR(x, 0.5f, 1e-4f);
        c.change(t, updates);
      }
      RunFor(0.25);
      EXPECT_NEAR(x, c.expectedAtThreeQuarters, 1e-4f);
      EXPECT_EQ(updates, c.expectedUpdates);
      EXPECT_EQ(completions, c.expectedAtThreeQuarters == 1 ? 1 : 0);
      // The unfinished tweens refer to locals of this round and must be gone before the next.
      tw.KillAll();
    }
  }
}

TEST_F(Tweens, OfTwoTweensOnOneValueTheLaterMadeWritesLastAlsoAfterAnOlderOneEnded) {
  float x = 0, brief = 0;
  // Older than both tweens on x and the first to end: its removal must not swap the order of the
  // two that stay.
  FloatOn(brief, 1, 0.1f);
  FloatOn(x, 10, 1).SetEase(mb::Ease::Linear);
  FloatOn(x, -10, 1).SetEase(mb::Ease::Linear);
  RunFor(0.3);
  ASSERT_EQ(brief, 1);
  EXPECT_LT(x, 0);
  RunFor(0.2);
  EXPECT_NEAR(x, -5, 0.1f);  // the first would have it at +5
}

TEST_F(Tweens, CapturesAreReleasedWhenTheirTweenEnds) {
  auto token = std::make_shared<int>(0);
  float x = 0, y = 0;
  FloatOn(x, 1, 0.1f).OnComplete([token] { ++*token; });
  mb::Tween killed = FloatOn(y, 1, 1).OnUpdate([token] { ++*token; });
  // The interval keeps the sequence alive after its callback has run, so that it is Kill that has
  // to release the capture.
  mb::Sequence seq = tw.Sequence().AppendCallback([token] { ++*token; }).AppendInterval(1);
  // The local token plus one copy in each of the three callbacks.
  EXPECT_EQ(token.use_count(), 4);
  RunFor(0.2);
  killed.Kill();
  seq.Kill();
  EXPECT_EQ(token.use_count(), 1);
  // One completion, an update in each of the 12 frames of 0.2 s, and one sequence callback.
  EXPECT_EQ(*token, 1 + 12 + 1);
}

TEST_F(Tweens, ALinkedTweenDiesWithItsObject) {
  mb::Transform& t = NewTransform("Blob");
  int completions = 0;
  // No SetLink here: the transform shortcut ties the tween to the object itself.
  mb::Tween scale = tw.LocalScale(t, 2.0f, 1).OnComplete([&] { ++completions; });
  RunFor(0.25);
  world.Destroy(&t.GetGameObject());
  Frames(2);
  EXPECT_FALSE(scale.IsActive());
  RunFor(1);
  EXPECT_EQ(completions, 0);
}

TEST_F(Tweens, ALinkedTweenNeverTouchesAnObjectDestroyedEarlierInTheSameFrame) {
  mb::Transform& victim = NewTransform("Victim");
  mb::GameObject* victimObject = &victim.GetGameObject();
  // Taken while the object lives, since the callback may not ask a destroyed object for its id.
  const mb::ObjectId victimId = victimObject->Id();
  float x = 0;
  // Runs first (older), destroys the object at once; the tween on it comes later in the same pass.
  FloatOn(x, 1, 1).OnUpdate([&] {
    // The callback runs again in the second frame, when the object is already gone; the check
    // keeps it from being destroyed twice.
    if (world.Objects().IsAlive(victimId)) world.DestroyImmediate(victimObject);
  });
  mb::Tween scale = tw.LocalScale(victim, mb::Axis::Y, 3, 1);
  // The link belongs to the tween inside, yet the whole sequence has to end with the object.
  mb::Sequence seq = tw.Sequence().Append(tw.LocalMove(victim, mb::Axis::X, 3, 1));
  Frames(2);
  EXPECT_FALSE(scale.IsActive());
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(Tweens, ALinkToAComponentEndsWithTheComponent) {
  struct Owner : mb::Component {};
  mb::GameObject* g = world.CreateGameObject("Owner");
  auto* owner = g->AddComponent<Owner>();
  float x = 0;
  // A tween on a plain float knows no object, so this link is all that ties it to the component.
  mb::Tween t = FloatOn(x, 1, 1).SetLink(*owner);
  world.Destroy(g);
  Frames(2);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(Tweens, LocalRotateTurnsTheWholeAngle) {
  mb::Transform& t = NewTransform("Coin");
  tw.LocalRotate(t, {0, 720, 0}, 1).SetEase(mb::Ease::Linear);
  // At 80 Hz an eighth of a second is exactly 10 frames; at 60 Hz it would be 7.5 and the angles
  // would be off.
  const float dt = 1.0f / 80;
  // Two full turns end where they began, so the end alone could not tell them from no turn at all.
  // The yaw is therefore checked at 1/8, 3/8, 5/8 and 7/8 of the way, the first being 720 / 8 =
  // 90.
  const float expectedYaw[] = {90, 270, 450, 630};
  for (float yaw : expectedYaw) {
    RunFor(0.125, dt);
    EXPECT_LT(mb::Angle(t.LocalRotation(), mb::Quat::Euler(0, yaw, 0)), 0.05f) << yaw;
    RunFor(0.125, dt);
  }
  EXPECT_LT(mb::Angle(t.LocalRotation(), mb::Quat::Identity()), 0.05f);
}

TEST_F(Tweens, TransformShortcutsMoveOnlyTheirAxis) {
  mb::Transform& parent = NewTransform("Player");
  parent.SetPosition({0, 5, 10});
  mb::Transform& child = NewTransform("Wrapper", &parent);
  child.SetLocalPosition({1, 1, 1});
  tw.Move(child, mb::Axis::Y, 0, 0.1f);
  tw.LocalMove(child, mb::Axis::Z, 4, 0.1f);  // in the parent's space: the world z ends at 14
  tw.LocalScale(child, mb::Axis::X, 2, 0.1f);
  tw.LocalScale(child, mb::Axis::Z, 3, 0.1f);
  RunFor(0.05);
  parent.SetPosition({7, 5, 10});  // the player walks on while the wrapper sinks
  RunFor(0.05);
  // x is the parent's 7 plus the local 1: a Y tween that wrote back the whole position from its
  // start would have pulled the child to x = 1.
  ExpectVec3Near(child.Position(), {8, 0, 14});
  ExpectVec3Near(child.LocalScale(), {2, 1, 3});
}

TEST_F(Tweens, ColoursAndAlphaTween) {
  mb::Color tint{0, 0, 0, 1}, dimmer{0.2f, 0.4f, 0.6f, 0};
  tw.Color([&] { return tint; }, [&](mb::Color c) { tint = c; }, {1, 0.5f, 0, 0}, 0.1f).SetEase(mb::Ease::Linear);
  tw.Alpha([&] { return dimmer; }, [&](mb::Color c) { dimmer = c; }, 0.8f, 0.1f).SetEase(mb::Ease::Linear);
  RunFor(0.05);
  dimmer.r = 1;  // the colour channels stay free while the alpha moves
  RunFor(0.05);
  EXPECT_NEAR(tint.r, 1, 1e-5f);
  EXPECT_NEAR(tint.g, 0.5f, 1e-5f);
  EXPECT_NEAR(tint.a, 0, 1e-5f);
  // The setter receives a whole colour, so the alpha tween must read the current one at each step;
  // a colour kept from the start would bring r back to 0.2.
  EXPECT_EQ(dimmer.r, 1);
  EXPECT_NEAR(dimmer.a, 0.8f, 1e-5f);
}

TEST_F(Tweens, BadNumbersLogOnceAndFallBackSafely) {
  float a = 0, b = 0, c = 2;
  FloatOn(a, 1, -1);                       // negative duration: at once
  FloatOn(b, 1, std::nanf("")).SetDelay(-3);
  FloatOn(c, std::nanf(""), 0.1f);         // unusable target: holds its start
  // Counted before any step, so the messages come from the calls that set the bad values: the two
  // durations are -1 and NaN.
  EXPECT_EQ(log.CountContaining("[Tween] invalid duration"), 2u);
  EXPECT_EQ(log.CountContaining("[Tween] invalid delay"), 1u);
  EXPECT_EQ(log.CountContaining("[Tween] target is not a finite number"), 1u);
  RunFor(0.2);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  // A NaN written to c would fail here, as NaN equals nothing.
  EXPECT_EQ(c, 2);
}

}  // namespace
