// The input script format and the headless backend that plays it into a world frame by frame.
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessBackend.h"
#include "engine/backend/headless/InputScript.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

using Kind = mb::ScriptEvent::Kind;

// Parses a script that is expected to be valid. A failure is recorded with EXPECT, since ASSERT
// cannot be used in a function that returns a value, so the caller still gets a script back and
// should check its size before indexing. The step matters for waits given in seconds.
mb::InputScript Parse(const std::string& text, float step = 1.0f / 60) {
  mb::InputScript s;
  std::string error;
  EXPECT_TRUE(mb::InputScript::Parse(text, step, s, error)) << error;
  return s;
}

TEST(InputScript, EveryCommandBecomesEventsAtTheCursorFrame) {
  mb::InputScript s = Parse(R"(# a comment line
press 270 480      # trailing comment
wait 2
move 300 480.5
release
at 10
tap 1 2
touch-begin 1 5 6
touch-move 1 7 8
wait 0.5s
touch-end 1
touch-end 2 9 9
key-down space
key-up escape
key-down back
press-object Canvas/Home/Play
release-object Canvas/Home/Play
click Canvas/Home/Play
pause
resume
quit
)");
  struct Want {
    Kind kind;
    uint64_t frame;
  };
  // The cursor starts at frame 1, so "wait 2" puts the move at 3. "at 10" sets it outright, and
  // the tap presses at 10, releases at 11 and leaves the cursor there. "wait 0.5s" is 30 frames at
  // 1/60, giving 41, and the click's release moves it on to 42.
  const std::vector<Want> want = {
      {Kind::Press, 1},       {Kind::Move, 3},          {Kind::Release, 3},       {Kind::Press, 10},
      {Kind::Release, 11},    {Kind::TouchBegin, 11},   {Kind::TouchMove, 11},    {Kind::TouchEnd, 41},
      {Kind::TouchEnd, 41},   {Kind::KeyDown, 41},      {Kind::KeyUp, 41},        {Kind::KeyDown, 41},
      {Kind::PressObject, 41}, {Kind::ReleaseObject, 41}, {Kind::PressObject, 41}, {Kind::ReleaseObject, 42},
      {Kind::Pause, 42},      {Kind::Resume, 42},       {Kind::Quit, 42}};
  ASSERT_EQ(s.events.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(s.events[i].kind, want[i].kind) << "event " << i;
    EXPECT_EQ(s.events[i].frame, want[i].frame) << "event " << i;
  }
  EXPECT_EQ(s.endFrame, 42u);
  EXPECT_EQ(s.events[0].position, mb::Vec2(270, 480));
  // The comment on the first line yields no event but still counts as a line.
  EXPECT_EQ(s.events[0].line, 2);
  EXPECT_EQ(s.events[1].position, mb::Vec2(300, 480.5f));
  EXPECT_FALSE(s.events[2].hasPosition);
  EXPECT_EQ(s.events[5].finger, 1);
  // Events 7 and 8 are the two touch-end forms: the first gives only a finger id, the second adds
  // a position.
  EXPECT_FALSE(s.events[7].hasPosition);
  EXPECT_TRUE(s.events[8].hasPosition);
  EXPECT_EQ(s.events[10].key, mb::Key::Escape);
  EXPECT_EQ(s.events[11].key, mb::Key::Escape);  // the back button arrives as Escape
  EXPECT_EQ(s.events[12].path, "Canvas/Home/Play");
}

TEST(InputScript, BadLinesFailWithTheirLineNumber) {
  // Messages are compared whole, so rewording one in the parser means changing it here. Blank
  // lines count towards the line number, as in the "wait x" case. In "wait 5" then "at 3" the
  // cursor is already at 6, and it may not go back.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"jump 1 2", "line 1: unknown command \"jump\""},
      {"wait", "line 1: wait needs frames or seconds"},
      {"\n\nwait x", "line 3: bad frame count"},
      {"wait -1s", "line 1: bad seconds"},
      {"wait 5\nat 3", "line 2: at needs a frame not before the cursor"},
      {"press 1", "line 1: press needs x y"},
      {"press 1 y", "line 1: press needs x y"},
      {"press 1 nan", "line 1: press needs x y"},
      {"tap 1 2 3", "line 1: tap needs x y"},
      {"release 1", "line 1: release takes no arguments or x y"},
      {"touch-begin a 1 2", "line 1: touch-begin needs id x y"},
      {"touch-end", "line 1: touch-end needs id [x y]"},
      {"key-down enter", "line 1: key-down needs space or escape"},
      {"click", "line 1: click needs an object path (no spaces)"},
      {"quit now", "line 1: quit takes no arguments"},
  };
  for (const auto& [text, message] : cases) {
    mb::InputScript s;
    std::string error;
    EXPECT_FALSE(mb::InputScript::Parse(text, 1.0f / 60, s, error)) << text;
    EXPECT_EQ(error, message) << text;
  }
}

TEST(InputScript, SecondsBecomeFramesAtTheStep) {
  // 1.5 seconds at 1/60 is 90 frames, added to the starting frame 1. With a step of 0.1 one second
  // is only 10 frames, hence 11 below.
  EXPECT_EQ(Parse("wait 1.5s\npress 0 0").events[0].frame, 91u);
  EXPECT_EQ(Parse("wait 1s\npress 0 0", 0.1f).events[0].frame, 11u);
  EXPECT_EQ(Parse("").endFrame, 1u);
}

class Backend : public ::testing::Test {
 protected:
  // Runs frames until `frame` and returns what the pointer looked like in each one.
  struct Seen {
    bool down, up, held;
    mb::Vec2 position;
  };
  // Each round feeds the frame's events with BeginFrame, steps the world, then samples the
  // pointer. The result is shorter than `frames` if BeginFrame returns false, so index i holds
  // script frame i + 1 only up to that point.
  std::vector<Seen> Run(const std::string& script, int frames) {
    backend.SetScript(Parse(script));
    std::vector<Seen> out;
    for (int i = 0; i < frames && backend.BeginFrame(world); ++i) {
      world.Step(backend.FrameDelta());
      const mb::Input& in = world.GetInput();
      out.push_back({in.PointerDown(), in.PointerUp(), in.PointerHeld(), in.PointerPosition()});
    }
    return out;
  }
  mb::World world;
  mb::HeadlessBackend backend;
};

TEST_F(Backend, FeedsEachEventInItsFrame) {
  auto seen = Run("wait 2\npress 10 20\nwait 3\nrelease 30 40", 8);
  ASSERT_EQ(seen.size(), 8u);
  // The press lands on frame 1 + 2 = 3 and the release on 3 + 3 = 6. Down and up each last a
  // single frame, and held is already false on the frame of the release.
  for (int f = 0; f < 8; ++f) {
    const int frame = f + 1;
    EXPECT_EQ(seen[f].down, frame == 3) << frame;
    EXPECT_EQ(seen[f].up, frame == 6) << frame;
    EXPECT_EQ(seen[f].held, frame >= 3 && frame < 6) << frame;
  }
  EXPECT_EQ(seen[2].position, mb::Vec2(10, 20));
  EXPECT_EQ(seen[5].position, mb::Vec2(30, 40));
  // Eight frames ran although the last event was at frame 6, so a script running out does not by
  // itself end the run; only quit does that in these tests.
  EXPECT_TRUE(backend.ScriptFinished());
  EXPECT_FLOAT_EQ(world.GetTime().deltaTime, 1.0f / 60);
}

TEST_F(Backend, ATapIsAPressThenAReleaseOneFrameLater) {
  auto seen = Run("tap 5 5", 3);
  EXPECT_TRUE(seen[0].down);
  EXPECT_FALSE(seen[0].up);
  EXPECT_TRUE(seen[1].up);
  EXPECT_FALSE(seen[2].held);
}

TEST_F(Backend, ATouchEndWithoutAPositionEndsWhereTheFingerIs) {
  auto seen = Run("touch-begin 4 100 200\nwait 1\ntouch-move 4 120 200\nwait 1\ntouch-end 4", 3);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].down);
  EXPECT_TRUE(seen[2].up);
  EXPECT_EQ(seen[2].position, mb::Vec2(120, 200));
  // The ended touch can still be read, at its last moved position, during the frame in which it
  // ends.
  EXPECT_EQ(world.GetInput().GetTouch(0).position, mb::Vec2(120, 200));
}

TEST_F(Backend, KeysAppAndQuitEventsReachTheWorld) {
  // Space goes down on frame 1; its release, the pause and the resume share frame 2; quit falls on
  // frame 3. The press at frame 8 is never reached.
  backend.SetScript(Parse("key-down space\nwait 1\nkey-up space\npause\nresume\nwait 1\nquit\nwait 5\npress 1 1"));
  ASSERT_TRUE(backend.BeginFrame(world));
  world.Step(backend.FrameDelta());
  EXPECT_TRUE(world.GetInput().KeyDown(mb::Key::Space));
  ASSERT_TRUE(backend.BeginFrame(world));
  // Read before Step, which shows that BeginFrame itself delivers the events to the world.
  EXPECT_TRUE(world.GetInput().KeyUp(mb::Key::Space));
  EXPECT_FALSE(world.App().paused);  // paused, then resumed in the same frame
  world.Step(backend.FrameDelta());
  EXPECT_FALSE(backend.BeginFrame(world));
  EXPECT_TRUE(backend.QuitRequested());
  // Once quit has been seen, further calls keep returning false.
  EXPECT_FALSE(backend.BeginFrame(world));
}

TEST_F(Backend, AnObjectThatCannotBeLocatedLogsItsScriptLine) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  world.CreateGameObject("Button");
  // The resolver turns an object into a screen point, and its false return means the object has no
  // place on screen. Here it puts Button at (50, 60), which the press below must report.
  backend.SetScreenPointResolver([](mb::World&, mb::GameObject& g, mb::Vec2& p) {
    if (g.Name() != "Button") return false;
    p = {50, 60};
    return true;
  });
  auto seen = Run("click Button\nwait 1\npress-object Missing", 3);
  EXPECT_TRUE(seen[0].down);
  EXPECT_EQ(seen[0].position, mb::Vec2(50, 60));
  EXPECT_TRUE(seen[1].up);
  // A press whose object cannot be located is dropped, not sent at some fallback position, and the
  // run carries on.
  EXPECT_FALSE(seen[2].down);
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("script line 3: cannot locate \"Missing\""));
}

}  // namespace
