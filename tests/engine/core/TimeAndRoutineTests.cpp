// The frame clock and routines: scaled and unscaled time, every kind of wait, and the ways a
// routine ends.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "tests/engine/core/CoreTestKit.h"

namespace {

using mbtest::TestRecorder;

// Steps a world with chosen frame lengths and checks what the clock reports and in which frame
// routines resume. Runner supplies coroutines that log their steps with the frame number, or count
// their resumptions through a shared counter. StartRoutine runs a routine up to its first wait,
// and stepping frames carries it on from there. The counter's use count shows whether a
// coroutine's frame has been released after it was stopped or lost its owner.
class Clock : public mbtest::WorldTest {};

TEST_F(Clock, ScaledAndUnscaledTimeFollowTheScaleAndTheClamp) {
  Frames(2, 0.1f);
  // A reference, so the checks below see each later frame's values without fetching the clock
  // again.
  const mb::Time& t = world.GetTime();
  EXPECT_EQ(t.frameCount, 2u);
  EXPECT_NEAR(t.time, 0.2, 1e-6);
  world.GetTime().timeScale = 0.5f;
  Frames(1, 0.1f);
  EXPECT_FLOAT_EQ(t.deltaTime, 0.05f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, 0.1f);
  world.GetTime().timeScale = 0;
  Frames(1, 0.1f);
  EXPECT_EQ(t.deltaTime, 0.0f);
  // Game time is 0.2 + 0.1 * 0.5 = 0.25 and gains nothing in the frame at scale 0, while unscaled
  // time has counted all four frames: 0.4.
  EXPECT_NEAR(t.time, 0.25, 1e-6);
  EXPECT_NEAR(t.unscaledTime, 0.4, 1e-6);
  // A hitch: game time advances at most maximumDeltaTime, the real clock by the whole delay.
  world.GetTime().timeScale = 1;
  Frames(1, 2.0f);
  EXPECT_FLOAT_EQ(t.unscaledDeltaTime, t.maximumDeltaTime);
  // The real clock takes the full hitch, 0.4 + 2.0 = 2.4; unscaled time takes only the clamped
  // step.
  EXPECT_NEAR(t.realtimeSinceStartup, 2.4, 1e-6);
  EXPECT_NEAR(t.unscaledTime, 0.4 + t.maximumDeltaTime, 1e-6);
  world.GetTime().timeScale = -3;  // never runs backwards
  Frames(1, 0.1f);
  EXPECT_EQ(t.deltaTime, 0.0f);
  EXPECT_EQ(t.frameCount, 6u);
}

// A component whose routines write their progress into `steps`.
class Runner : public mb::Component {
 public:
  std::vector<std::string> steps;
  mb::Routine Waits(double scaled, double realtime) {
    steps.push_back("begin");
    co_await mb::WaitForSeconds(scaled);
    steps.push_back("scaled@" + std::to_string(GetTime().frameCount));
    co_await mb::WaitForSecondsRealtime(realtime);
    steps.push_back("real@" + std::to_string(GetTime().frameCount));
    co_await mb::NextFrame();
    steps.push_back("next@" + std::to_string(GetTime().frameCount));
  }
  // Takes a pointer so that the condition sees later changes to the caller's flag, which must
  // outlive the routine.
  mb::Routine Until(const bool* flag) {
    co_await mb::WaitUntil([flag] { return *flag; });
    steps.push_back("until@" + std::to_string(GetTime().frameCount));
  }
  // Taken by value so the coroutine frame owns a copy: the use count stays raised for as long as
  // that frame exists.
  mb::Routine Forever(std::shared_ptr<int> alive) {
    for (;;) {
      ++*alive;
      co_await mb::NextFrame();
    }
  }
  mb::Routine StopsItself() {
    steps.push_back("a");
    co_await mb::NextFrame();
    // Stopping does not cut off the code that is running. The routine goes on to its next co_await
    // and is not resumed from there.
    StopAllRoutines();
    steps.push_back("b");  // runs on to the next wait
    co_await mb::NextFrame();
    steps.push_back("never");
  }
};

class Routines : public mbtest::WorldTest {
 protected:
  // Runs while the fixture is being constructed, before SetUp; world can be used because base
  // class members are built first.
  Runner* runner = world.CreateGameObject("R")->AddComponent<Runner>();
};

TEST_F(Routines, RunSynchronouslyToTheFirstWaitThenResumeAtEachWait) {
  runner->StartRoutine(runner->Waits(0.05, 0.05));
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin"}));
  // Each wait counts from the moment it begins: the realtime one starts at 0.06 s in frame 3, is
  // due at 0.11 s, and frame 6 (0.12 s) is the first past that.
  Frames(10, 0.02f);
  // 0.05 s of scaled time are reached in frame 3 (0.06 s), the realtime wait in frame 6, then one frame.
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin", "scaled@3", "real@6", "next@7"}));
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, ScaledWaitsHoldAtTimeScaleZeroAndRealtimeWaitsDoNot) {
  world.GetTime().timeScale = 0;
  runner->StartRoutine(runner->Waits(0.01, 0.01));
  // This is 0.6 s of real time against a 0.01 s scaled wait, so only the stopped game clock can be
  // holding the routine.
  Frames(30, 0.02f);
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"begin"}));
  Runner* other = world.CreateGameObject("O")->AddComponent<Runner>();
  other->StartRoutine(other->Waits(0, 0.03));
  // Four frames suffice even if the zero wait uses up the first: the 0.03 s wait then ends in the
  // third and NextFrame in the fourth.
  Frames(4, 0.02f);
  EXPECT_EQ(other->steps.size(), 4u);  // a zero wait passes even while time stands still
}

TEST_F(Routines, WaitUntilResumesInTheFirstFrameItsConditionHolds) {
  bool flag = false;
  runner->StartRoutine(runner->Until(&flag));
  Frames(3);
  EXPECT_TRUE(runner->steps.empty());
  flag = true;
  Frames(1);
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"until@4"}));
}

TEST_F(Routines, EndWithTheirOwnerAndReleaseTheirFrame) {
  auto alive = std::make_shared<int>(0);
  runner->StartRoutine(runner->Forever(alive));
  Frames(2);
  // One count comes from the synchronous start and one from each of the two frames.
  EXPECT_EQ(*alive, 3);
  EXPECT_EQ(alive.use_count(), 2);  // the coroutine frame holds a copy
  world.Destroy(&runner->GetGameObject());
  Frames(1);
  Frames(2);
  EXPECT_EQ(alive.use_count(), 1);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, EndWhenTheObjectIsDeactivatedAndStayEndedWhenReactivated) {
  auto alive = std::make_shared<int>(0);
  runner->StartRoutine(runner->Forever(alive));
  Frames(1);
  runner->GetGameObject().SetActive(false);
  // Checked without stepping a frame, so deactivation has to end routines at once, and the use
  // count shows their frames are released too.
  EXPECT_EQ(world.RoutineCount(), 0u);
  EXPECT_EQ(alive.use_count(), 1);
  runner->GetGameObject().SetActive(true);
  int seen = *alive;
  Frames(3);
  EXPECT_EQ(*alive, seen);
  // A routine cannot start on an inactive object.
  runner->GetGameObject().SetActive(false);
  // The refused start returns an empty handle, and the coroutine built for the argument must give
  // up its copy of the counter as well.
  EXPECT_FALSE(runner->StartRoutine(runner->Forever(alive)));
  EXPECT_EQ(alive.use_count(), 1);
}

TEST_F(Routines, EndWhenADisabledParentDeactivatesTheHierarchy) {
  mb::GameObject* parent = world.CreateGameObject("P");
  runner->GetTransform().SetParent(&parent->GetTransform());
  auto alive = std::make_shared<int>(0);
  runner->StartRoutine(runner->Forever(alive));
  // The runner's own object is not switched off here; losing its active parent is enough to end
  // the routine.
  parent->SetActive(false);
  EXPECT_EQ(alive.use_count(), 1);
}

TEST_F(Routines, StopRoutineAndStopAllRoutinesEndThem) {
  auto a = std::make_shared<int>(0), b = std::make_shared<int>(0);
  mb::RoutineHandle ha = runner->StartRoutine(runner->Forever(a));
  runner->StartRoutine(runner->Forever(b));
  EXPECT_TRUE(ha);
  runner->StopRoutine(ha);
  Frames(2);
  // The stopped routine keeps the 1 from its start, while the other reaches 1 + 2 = 3, so stopping
  // by handle leaves its siblings alone.
  EXPECT_EQ(*a, 1);
  EXPECT_EQ(*b, 3);
  runner->StopAllRoutines();
  Frames(2);
  EXPECT_EQ(*b, 3);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, StopAllRoutinesFromInsideARoutineEndsItAtItsNextWait) {
  auto other = std::make_shared<int>(0);
  runner->StartRoutine(runner->StopsItself());
  runner->StartRoutine(runner->Forever(other));
  Frames(3);
  EXPECT_EQ(runner->steps, (std::vector<std::string>{"a", "b"}));
  // The call inside StopsItself also ends this separate routine, since both were started on the
  // same runner.
  EXPECT_EQ(other.use_count(), 1);
  EXPECT_EQ(world.RoutineCount(), 0u);
}

TEST_F(Routines, ARoutineStartedInsideARoutineRunsToItsFirstWaitAtOnce) {
  auto inner = std::make_shared<int>(0);
  struct Starter : mb::Component {
    mb::Routine Outer(Runner* r, std::shared_ptr<int> counter) {
      co_await mb::NextFrame();
      // The new routine belongs to the runner, not to the component whose routine starts it.
      r->StartRoutine(r->Forever(counter));
      ++*counter;
    }
  };
  auto* s = world.CreateGameObject("S")->AddComponent<Starter>();
  s->StartRoutine(s->Outer(runner, inner));
  Frames(1);
  // Forever counts 1 before StartRoutine returns and Outer then adds 1. A total of 2 also shows
  // that the new routine is not resumed again in the frame that started it.
  EXPECT_EQ(*inner, 2);
  Frames(1);
  EXPECT_EQ(*inner, 3);
}

}  // namespace
