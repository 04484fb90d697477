// Sequences: where Append, Join, Insert, intervals and callbacks place their steps, loops of the
// whole timeline, nesting, and changes to the tween set made from inside a running sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/engine/tween/TweenTestKit.h"

namespace {

using mbtest::TweenTest;

// Steps and callbacks write to one list, so a single string comparison checks both the order and
// the frame of what was noted. The steps hold their floats by reference, so a float has to outlive
// the tween that drives it.
class Sequences : public TweenTest {
 protected:
  // A linear tween of `x` to `end` that notes the time it completes under `name`.
  mb::Tween Step(float& x, float end, float duration, const char* name) {
    return tw.Float([&x] { return x; }, [&x](float v) { x = v; }, end, duration)
        .SetEase(mb::Ease::Linear)
        .OnComplete([this, name] { Note(name); });
  }
  // Rounds world time to the nearest 60 Hz frame, so a small floating-point error in the summed
  // time cannot move an entry: 0.1 s reads as frame 6 whether the clock stands just below or just
  // above it.
  void Note(const char* name) { events.push_back(std::string(name) + "@" + std::to_string(std::lround(Now() * 60))); }
  std::string Events() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }
  std::vector<std::string> events;  // "name@frame"
};

TEST_F(Sequences, AppendJoinInsertIntervalAndCallbacksLandWhereTheySay) {
  float a = 0, b = 0, c = 0;
  mb::Sequence seq = tw.Sequence();
  seq.Append(Step(a, 1, 0.2f, "a"))              // 0.0 .. 0.2
      .Join(Step(b, 1, 0.1f, "b"))               // 0.0 .. 0.1, with a
      .AppendInterval(0.1f)                      // timeline now 0.3
      .AppendCallback([this] { Note("end"); })   // at 0.3
      .Insert(0.05f, Step(c, 1, 0.1f, "c"))      // 0.05 .. 0.15
      .InsertCallback(0.15f, [this] { Note("mid"); })
      .OnComplete([this] { Note("seq"); });
  // Only a (0.2) and the interval (0.1) make the timeline longer. The joined b and the inserted c
  // both end before 0.3 and add nothing.
  EXPECT_FLOAT_EQ(seq.Duration(), 0.3f);
  RunFor(0.05);
  EXPECT_NEAR(a, 0.25f, 1e-4f);
  EXPECT_NEAR(b, 0.5f, 1e-4f);
  EXPECT_NEAR(c, 0, 1e-4f);  // just starting
  RunFor(0.4);
  // Two frames hold two entries each, and their order matters: at 0.15 s c completes before the
  // callback inserted there, and at 0.3 s the last callback runs before the sequence's own
  // completion.
  EXPECT_EQ(Events(), "b@6 c@9 mid@9 a@12 end@18 seq@18");
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(Sequences, JoinAfterAnIntervalStartsWithThePreviousStepNotTheInterval) {
  float a = 0, b = 0;
  // a runs from 0.1 to 0.2 and b joins it at 0.1, so both end on frame 12. Had b started with the
  // interval that follows a, it would end at 0.3, on frame 18.
  tw.Sequence().AppendInterval(0.1f).Append(Step(a, 1, 0.1f, "a")).AppendInterval(0.5f).Join(Step(b, 1, 0.1f, "b"));
  RunFor(0.5);
  EXPECT_EQ(Events(), "a@12 b@12");
}

TEST_F(Sequences, StepsCaptureTheirStartWhenTheTimelineReachesThem) {
  mb::Transform& panel = NewTransform("Panel");
  panel.SetLocalScale({0, 0, 0});
  tw.Sequence()
      .Append(tw.LocalScale(panel, 1.1f, 0.15f).SetEase(mb::Ease::Linear))
      .Append(tw.LocalScale(panel, 1.0f, 0.15f).SetEase(mb::Ease::Linear));
  RunFor(0.2);  // a third of the way down from 1.1, not from 0
  // The second step is 0.05 s into its 0.15 s, giving about 1.0667. Had it read the scale when it
  // was created, it would be climbing from 0 and stand near 0.333.
  EXPECT_NEAR(panel.LocalScale().x, 1.1f - 0.1f / 3, 1e-4f);
}

TEST_F(Sequences, RestartLoopsRewindEveryStepAndRepeatTheCallbacks) {
  float a = 0, b = 0;
  int calls = 0, completions = 0;
  tw.Sequence()
      .Append(Step(a, 1, 0.1f, "a"))
      .Append(Step(b, 1, 0.1f, "b"))
      .InsertCallback(0, [&] { ++calls; })
      .SetLoops(3)
      .OnComplete([&] { ++completions; });
  RunFor(0.25);  // loop 2, halfway through a: b is back at its start
  EXPECT_NEAR(a, 0.5f, 1e-4f);
  EXPECT_EQ(b, 0);
  // The callback at 0 fires at the start of each loop, here at 0 and at 0.2 s. OnComplete belongs
  // to the whole run and waits for the third loop to end at 0.6 s.
  EXPECT_EQ(calls, 2);
  RunFor(0.35);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Events(), "a@6 b@12 a@18 b@24 a@30 b@36");
}

TEST_F(Sequences, AYoyoTimelinePlaysItsStepsBackwardsInReverseOrder) {
  mb::Transform& t = NewTransform("Blob");
  tw.Sequence()
      .Append(tw.LocalMove(t, mb::Axis::X, 1, 0.1f).SetEase(mb::Ease::Linear))
      .Append(tw.LocalMove(t, mb::Axis::X, 3, 0.1f).SetEase(mb::Ease::Linear))
      .SetLoops(2, mb::LoopType::Yoyo);
  // One value for every 0.05 s. The second step travels from 1 to 3, so it passes 2 halfway; on
  // the way back it must run from 3 to 1 before the first step runs from 1 to 0.
  const float expected[] = {0.5f, 1, 2, 3, 2, 1, 0.5f, 0};
  for (float x : expected) {
    RunFor(0.05);
    EXPECT_NEAR(t.LocalPosition().x, x, 1e-4f) << Now();
  }
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

TEST_F(Sequences, NestedSequencesRunInsideTheirParentsTimeline) {
  float a = 0, b = 0, c = 0;
  mb::Sequence inner = tw.Sequence().Append(Step(a, 1, 0.1f, "a")).Append(Step(b, 1, 0.1f, "b"));
  // The inner sequence counts as one step of 0.2 s, so c joins its start at 0.05, not the start of
  // b. That gives a 0.05 to 0.15, b 0.15 to 0.25 and c 0.05 to 0.35, which sets the total.
  mb::Sequence outer =
      tw.Sequence().AppendInterval(0.05f).Append(inner).Join(Step(c, 1, 0.3f, "c")).OnComplete([this] {
        Note("outer");
      });
  EXPECT_FLOAT_EQ(outer.Duration(), 0.35f);
  RunFor(0.5);
  EXPECT_EQ(Events(), "a@9 b@15 c@21 outer@21");
}

TEST_F(Sequences, KillingTheSequenceFromItsOwnStepsStopsTheRest) {
  float a = 0, b = 0, c = 0;
  int completions = 0;
  // A step deep inside kills the outer sequence by id, in the middle of the pass that drives it.
  mb::Tween killer = Step(b, 1, 0.1f, "b").OnUpdate([&] {
    // b gains a sixth per frame, so the kill comes on its second frame, at about 0.333. That is
    // why b is expected between 0.2 and 0.5 and never reports completion.
    if (b > 0.2f) tw.Kill(42);
  });
  mb::Sequence inner = tw.Sequence().Append(Step(a, 1, 0.1f, "a")).Append(killer);
  mb::Sequence outer = tw.Sequence().Append(inner).Append(Step(c, 1, 0.1f, "c")).SetId(42);
  outer.OnComplete([&] { ++completions; });
  RunFor(0.5);
  EXPECT_EQ(a, 1);
  EXPECT_GT(b, 0.2f);
  EXPECT_LT(b, 0.5f);
  EXPECT_EQ(Events(), "a@6");
  EXPECT_EQ(c, 0);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(outer.IsActive());
  EXPECT_FALSE(inner.IsActive());

  float d = 0;
  int after = 0;
  mb::Sequence self = tw.Sequence();
  // The callback captures the handle by reference, so `self` must still be in scope when frame 1
  // runs it. It sits at time 0, ahead of d, so d must not move even though it is due at that same
  // moment.
  self.AppendCallback([&] { self.Kill(); }).Append(Step(d, 1, 0.1f, "d")).OnComplete([&] { ++after; });
  RunFor(0.2);
  EXPECT_EQ(d, 0);
  EXPECT_EQ(after, 0);
}

TEST_F(Sequences, ASequenceOfTransformStepsDiesWithTheAnimatedObject) {
  mb::Transform& t = NewTransform("Blob");
  int completions = 0;
  // Nobody links the sequence by hand; the scale step brings the tie to the object. The object
  // goes at 0.05 s, while the interval is still running, so the tie has to work before that step
  // has started.
  mb::Sequence seq = tw.Sequence().AppendInterval(0.1f).Append(tw.LocalScale(t, 2.0f, 0.2f)).OnComplete([&] {
    ++completions;
  });
  RunFor(0.05);
  world.Destroy(&t.GetGameObject());
  RunFor(0.5);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(completions, 0);
}

TEST_F(Sequences, MisplacedStepsAreRefusedWithALogLine) {
  float a = 0, b = 0;
  mb::Tween once = Step(a, 1, 0.1f, "a");
  mb::Sequence first = tw.Sequence().Append(once);
  mb::Sequence second = tw.Sequence().Append(once);  // already placed
  first.Append(first);                               // itself
  mb::Tween endless = Step(b, 1, 0.1f, "b").SetLoops(-1);
  second.Append(endless);  // plays once inside
  // One line comes from placing `once` a second time and one from appending `first` to itself;
  // both refusals share the same message.
  EXPECT_EQ(log.CountContaining("[Tween] a tween can be placed once"), 2u);
  EXPECT_EQ(log.CountContaining("[Tween] endless loops inside a sequence play once"), 1u);
  RunFor(0.05);
  // Made at frame 3 with a length of 0.1 s, so on its own it ends at frame 9.
  first.Append(Step(b, 2, 0.1f, "late"));  // after the start
  EXPECT_EQ(log.CountContaining("[Tween] a sequence cannot take new steps once it has started"), 1u);
  RunFor(0.5);
  // The refused step runs on its own.
  EXPECT_EQ(Events(), "a@6 b@6 late@9");
  EXPECT_EQ(tw.ActiveCount(), 0u);
}

}  // namespace
