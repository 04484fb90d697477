// Input state of a frame: touches by finger id, the primary pointer (mouse or first finger), keys.
#include <gtest/gtest.h>

#include "engine/input/Input.h"

namespace {

// Plays events into an mb::Input by hand, one BeginFrame per simulated frame followed by the
// events of that frame, and checks what the input then reports. Down and up are edges that last
// until the next BeginFrame, while held runs on from the press to the release. State changes at
// once with an event, so a check placed between two events sees the first one alone. ExpectPointer
// compares the three pointer flags with an Edges value in the order down, up, held; {true, true,
// false} is a press and a release within one frame.
struct Edges {
  bool down, up, held;
};
void ExpectPointer(const mb::Input& in, Edges e) {
  EXPECT_EQ(in.PointerDown(), e.down);
  EXPECT_EQ(in.PointerUp(), e.up);
  EXPECT_EQ(in.PointerHeld(), e.held);
}

TEST(Input, MouseDownAndUpAreEdgesOfOneFrame) {
  mb::Input in;
  in.BeginFrame();
  in.MouseDown({10, 20});
  ExpectPointer(in, {true, false, true});
  EXPECT_EQ(in.PointerPosition(), mb::Vec2(10, 20));
  EXPECT_FALSE(in.PointerIsTouch());
  in.BeginFrame();
  ExpectPointer(in, {false, false, true});
  // The pointer stood at (10, 20) when this frame began, so a move to (15, 20) gives a delta of
  // (5, 0).
  in.MouseMove({15, 20});
  EXPECT_EQ(in.PointerDelta(), mb::Vec2(5, 0));
  in.MouseDown({15, 20});  // already down: no second edge
  EXPECT_FALSE(in.PointerDown());
  // A frame without movement must drop the old delta, or a resting pointer would seem to go on
  // dragging.
  in.BeginFrame();
  EXPECT_EQ(in.PointerDelta(), mb::Vec2(0, 0));
  // The release brings its own position, and the pointer takes it over without a move event before
  // it.
  in.MouseUp({30, 40});
  ExpectPointer(in, {false, true, false});
  EXPECT_EQ(in.PointerPosition(), mb::Vec2(30, 40));
  in.BeginFrame();
  ExpectPointer(in, {false, false, false});
}

TEST(Input, APressAndAReleaseInOneFrameAreBothSeen) {
  mb::Input in;
  in.BeginFrame();
  in.MouseDown({1, 1});
  in.MouseUp({1, 1});
  ExpectPointer(in, {true, true, false});
  in.BeginFrame();
  in.TouchBegin(3, {5, 5});
  in.TouchEnd(3, {6, 5});
  ExpectPointer(in, {true, true, false});
  ASSERT_EQ(in.TouchCount(), 1);  // the ended touch is visible for its frame
  EXPECT_EQ(in.GetTouch(0).phase, mb::TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(Input, TheFirstFingerDrivesThePointerAndOthersAreTouchesOnly) {
  mb::Input in;
  in.BeginFrame();
  in.TouchBegin(7, {100, 200});
  in.TouchBegin(8, {300, 400});
  ExpectPointer(in, {true, false, true});
  EXPECT_TRUE(in.PointerIsTouch());
  EXPECT_EQ(in.PointerFingerId(), 7);
  EXPECT_EQ(in.PointerPosition(), mb::Vec2(100, 200));
  ASSERT_EQ(in.TouchCount(), 2);
  // GetTouch takes an index in order of arrival, not a finger id: finger 8 sits at index 1.
  EXPECT_EQ(in.GetTouch(1).fingerId, 8);
  EXPECT_EQ(in.GetTouch(1).phase, mb::TouchPhase::Began);

  in.BeginFrame();
  // Finger 7 sent nothing since BeginFrame, so its phase falls from Began to Stationary.
  EXPECT_EQ(in.GetTouch(0).phase, mb::TouchPhase::Stationary);
  in.TouchMove(8, {310, 400});  // the second finger does not move the pointer
  EXPECT_EQ(in.PointerPosition(), mb::Vec2(100, 200));
  EXPECT_EQ(in.GetTouch(1).phase, mb::TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(1).deltaPosition, mb::Vec2(10, 0));
  in.TouchMove(7, {110, 200});
  EXPECT_EQ(in.PointerPosition(), mb::Vec2(110, 200));
  in.TouchEnd(8, {310, 400});
  EXPECT_FALSE(in.PointerUp());  // not the pointer's finger
  in.MouseUp({0, 0});           // a mouse release does not end a finger's press
  EXPECT_TRUE(in.PointerHeld());
  in.TouchEnd(7, {120, 200});
  ExpectPointer(in, {false, true, false});
  EXPECT_EQ(in.PointerPosition(), mb::Vec2(120, 200));

  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
  EXPECT_FALSE(in.PointerIsTouch());
  in.TouchEnd(99, {0, 0});  // unknown fingers are ignored
  in.TouchMove(99, {0, 0});
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(Input, KeysHaveDownUpAndHeldWithRepeatsIgnored) {
  mb::Input in;
  in.BeginFrame();
  in.KeyPress(mb::Key::Space);
  EXPECT_TRUE(in.KeyDown(mb::Key::Space));
  EXPECT_FALSE(in.KeyDown(mb::Key::Escape));
  in.BeginFrame();
  in.KeyPress(mb::Key::Space);  // auto-repeat
  EXPECT_FALSE(in.KeyDown(mb::Key::Space));
  EXPECT_TRUE(in.KeyHeld(mb::Key::Space));
  in.KeyRelease(mb::Key::Space);
  EXPECT_TRUE(in.KeyUp(mb::Key::Space));
  EXPECT_FALSE(in.KeyHeld(mb::Key::Space));
  in.BeginFrame();
  in.KeyRelease(mb::Key::Space);  // not held: no edge
  EXPECT_FALSE(in.KeyUp(mb::Key::Space));
  // Both edges are kept, so a tap shorter than a frame is not lost.
  in.KeyPress(mb::Key::Escape);
  in.KeyRelease(mb::Key::Escape);
  EXPECT_TRUE(in.KeyDown(mb::Key::Escape));
  EXPECT_TRUE(in.KeyUp(mb::Key::Escape));
}

TEST(Input, ReleaseAllEndsEverythingHeld) {
  mb::Input in;
  in.BeginFrame();
  in.TouchBegin(1, {5, 5});
  in.KeyPress(mb::Key::Space);
  in.BeginFrame();
  // The finger and the key both give an up edge, as a release would, but the touch ends as
  // Canceled rather than Ended, so a reader can tell it from a lifted finger.
  in.ReleaseAll();
  ExpectPointer(in, {false, true, false});
  EXPECT_TRUE(in.KeyUp(mb::Key::Space));
  EXPECT_EQ(in.GetTouch(0).phase, mb::TouchPhase::Canceled);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

}  // namespace
