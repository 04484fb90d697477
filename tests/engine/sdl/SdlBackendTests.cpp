// The SDL backend on the offscreen video driver: synthetic SDL events in, Input state and app hooks
// out; the letterbox in a resized window; the render stage's bars and the PNG screenshot.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/backend/sdl/SdlBackend.h"
#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

using mb::Key;
using mb::TouchPhase;
using mb::Vec2;

// Synthetic events go into SDL's own queue through the small push helpers, BeginFrame turns them
// into input state, app facts and pause or quit hooks on the world, and the tests then read the
// world back. Nothing changes between a push and the next call to Frame, so several events pushed
// in a row land in the same frame. Frame returns false once a quit has been handled. The tests
// that look at pixels or screenshots also step the world after BeginFrame and close the frame with
// EndFrame, in that order. World, backend and hook recorder are shared through the fixture and
// built anew for each test.
class HookRecorder : public mb::Component {
 public:
  std::vector<bool> pauses;
  int quits = 0;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void OnApplicationQuit() override { ++quits; }
};

class SdlBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(540, 960); }

  // The driver variable has to be set before backend.Open, because SDL picks its video driver when
  // video starts. GTEST_SKIP returns from this function alone; SetUp does nothing after calling
  // it, and googletest then leaves out the test body, so no test runs on a backend that failed to
  // open.
  void Open(int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    world.CreateScene("Test");
    hooks = world.CreateGameObject("Hooks")->AddComponent<HookRecorder>();
    mb::SdlBackendOptions options;
    options.window.width = width;
    options.window.height = height;
    std::string error;
    if (!backend.Open(world, options, error)) GTEST_SKIP() << "offscreen video driver unavailable: " << error;
  }

  bool Frame() { return backend.BeginFrame(world); }
  const mb::Input& In() const { return world.GetInput(); }

  // Takes window coordinates with y growing downwards, as SDL reports them. A which of 0 stands
  // for a real mouse; SDL_TOUCH_MOUSEID marks an event made up from a touch. The button argument
  // plays no part in a motion event. SDL_PushEvent returns 1 when the event was queued, 0 when a
  // filter dropped it and a negative number on error, so the check covers both failures.
  void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.which = which;
      e.button.button = button;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Finger positions are fractions of the window, not pixels, with y downwards. In the 540 x 960
  // window (0.5, 0.25) is 270 across and 240 down, which the game sees as (270, 720).
  void Finger(Uint32 type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void KeyEvent(Uint32 type, SDL_Scancode code, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Pushing the event reports a change without making it: the real window is neither minimised nor
  // unfocused. The id is that of the backend's own window, so the event is addressed to it.
  void WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(backend.Window());
    e.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  mb::World world;
  // Declared after the world, so it is destroyed first, while the world it was opened with still
  // exists.
  mb::SdlBackend backend;
  HookRecorder* hooks = nullptr;
};

void ExpectPoint(Vec2 got, Vec2 expected) {
  EXPECT_FLOAT_EQ(got.x, expected.x);
  EXPECT_FLOAT_EQ(got.y, expected.y);
}

TEST_F(SdlBackendTest, OpeningFillsTheAppFactsAndTheTargetFrameRate) {
  EXPECT_GT(world.App().refreshRate, 0);
  EXPECT_EQ(world.GetTime().targetFrameRate, world.App().refreshRate);
  EXPECT_GT(world.App().dpi, 0);
  ExpectPoint(world.App().screenSize, {540, 960});
  EXPECT_EQ(backend.Viewport(), (mb::ViewportRect{0, 0, 540, 960}));
  EXPECT_FALSE(backend.DesktopGl()) << "Mesa offers OpenGL ES 3";
}

TEST_F(SdlBackendTest, TheLeftMouseButtonIsThePrimaryPointerInGamePixelsWithYUp) {
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 160, SDL_BUTTON_RIGHT);  // not the primary button
  Mouse(SDL_MOUSEBUTTONDOWN, 100, 160);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(In().PointerDown());
  EXPECT_TRUE(In().PointerHeld());
  EXPECT_FALSE(In().PointerIsTouch());
  // The window's y is turned over: 960 - 160 = 800.
  ExpectPoint(In().PointerPosition(), {100, 800});

  Mouse(SDL_MOUSEMOTION, 120, 200);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(In().PointerDown());
  ExpectPoint(In().PointerPosition(), {120, 760});
  // The pointer moved 40 down the window, which is -40 with y up: 760 - 800.
  ExpectPoint(In().PointerDelta(), {20, -40});

  Mouse(SDL_MOUSEBUTTONUP, 120, 200, SDL_BUTTON_RIGHT);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(In().PointerHeld()) << "releasing another button leaves the pointer down";
  Mouse(SDL_MOUSEBUTTONUP, 130, 960);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(In().PointerUp());
  EXPECT_FALSE(In().PointerHeld());
  // The window's bottom edge, y 960, is y 0 in the game.
  ExpectPoint(In().PointerPosition(), {130, 0});
}

TEST_F(SdlBackendTest, FingersBecomeTouchesAndTheirSyntheticMouseTwinsAreIgnored) {
  // As a touch screen reports one touch: a finger plus the mouse events SDL makes up from it.
  Finger(SDL_FINGERDOWN, 3, 777, 0.5f, 0.25f);
  // Had these twins counted, the pointer would have followed the motion to (500, 60) instead of
  // staying at the finger's (270, 720).
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  Mouse(SDL_MOUSEMOTION, 500, 900, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(In().TouchCount(), 1);
  EXPECT_EQ(In().GetTouch(0).fingerId, 0);
  EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Began);
  ExpectPoint(In().GetTouch(0).position, {270, 720});
  EXPECT_TRUE(In().PointerDown());
  EXPECT_TRUE(In().PointerIsTouch());
  ExpectPoint(In().PointerPosition(), {270, 720});

  // Bottom-left in SDL's fractions, so the game's origin. The id handed to the game is 1, the next
  // free small number, whatever SDL calls the finger.
  Finger(SDL_FINGERDOWN, 3, 888, 0.0f, 1.0f);
  Finger(SDL_FINGERMOTION, 3, 777, 0.5f, 0.5f);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(In().TouchCount(), 2);
  EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(In().GetTouch(1).fingerId, 1);
  ExpectPoint(In().GetTouch(1).position, {0, 0});
  ExpectPoint(In().PointerPosition(), {270, 480});  // the first finger drives the pointer

  Finger(SDL_FINGERUP, 3, 777, 0.5f, 0.5f);
  Mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  ASSERT_TRUE(Frame());
  // A lifted finger stays in the list for the frame that reports its end.
  EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(In().PointerUp());
  ExpectPoint(In().PointerPosition(), {270, 480});

  // Touches SDL makes up from a real mouse would count the mouse twice.
  Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.1f, 0.1f);
  Finger(SDL_FINGERUP, 3, 888, 0.0f, 1.0f);
  ASSERT_TRUE(Frame());
  // The first finger has left the list, so index 0 now holds the second one, still under fingerId
  // 1: an index is good for one frame, the id for the whole touch. A count of 1 also shows that
  // the finger made up from the mouse was dropped.
  ASSERT_EQ(In().TouchCount(), 1);
  EXPECT_EQ(In().GetTouch(0).fingerId, 1);
  EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Ended);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(In().TouchCount(), 0);
}

TEST_F(SdlBackendTest, SpaceEscapeAndTheBackButtonReachTheKeys) {
  struct Case {
    SDL_Scancode code;
    Key key;
  };
  // Escape and the back button share Key::Escape, so each pass has to end with the key released;
  // otherwise the third case would start with it already held and see no KeyDown.
  for (const Case& c : {Case{SDL_SCANCODE_SPACE, Key::Space}, Case{SDL_SCANCODE_ESCAPE, Key::Escape},
                        Case{SDL_SCANCODE_AC_BACK, Key::Escape}}) {
    SCOPED_TRACE(SDL_GetScancodeName(c.code));
    KeyEvent(SDL_KEYDOWN, c.code);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(In().KeyDown(c.key));
    KeyEvent(SDL_KEYDOWN, c.code, true);  // auto-repeat while held
    ASSERT_TRUE(Frame());
    EXPECT_FALSE(In().KeyDown(c.key));
    EXPECT_TRUE(In().KeyHeld(c.key));
    KeyEvent(SDL_KEYUP, c.code);
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(In().KeyUp(c.key));
    EXPECT_FALSE(In().KeyHeld(c.key));
  }
  // A key that the game does not use must not show up as one of those it does.
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(In().KeyDown(Key::Space));
  EXPECT_FALSE(In().KeyDown(Key::Escape));
}

TEST_F(SdlBackendTest, FocusLossAndMinimisingPauseOnlyOnTransitionsAndReleaseHeldInput) {
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
  Finger(SDL_FINGERDOWN, 3, 1, 0.5f, 0.5f);
  ASSERT_TRUE(Frame());

  // One frame has to deliver the pause hook and let go of pointer, key and touch together. A touch
  // ends as Canceled rather than Ended, so that the game can tell it from a real lift.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(hooks->pauses, std::vector<bool>{true});
  EXPECT_TRUE(world.App().paused);
  EXPECT_TRUE(In().PointerUp());
  EXPECT_TRUE(In().KeyUp(Key::Space));
  ASSERT_EQ(In().TouchCount(), 1);
  EXPECT_EQ(In().GetTouch(0).phase, TouchPhase::Canceled);

  // Minimised while already unfocused, then focus back while still minimised: no transition.
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  // The lift of the finger and button that were down before the pause must not end anything new.
  Finger(SDL_FINGERUP, 3, 1, 0.5f, 0.5f);
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(hooks->pauses, std::vector<bool>{true});
  EXPECT_FALSE(In().PointerUp());
  EXPECT_EQ(In().TouchCount(), 0);

  // Focus came back in the previous frame, so the minimised state was the last thing holding the
  // pause. The app runs only while it is both focused and not minimised.
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(hooks->pauses, (std::vector<bool>{true, false}));
  EXPECT_FALSE(world.App().paused);

  // The focus event changes nothing, as the app is running and focused already. Minimise and
  // restore then arrive within one frame and still give both hooks, so events have to be handled
  // one by one in order; comparing the state before and after the frame would miss the pair.
  WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  WindowEvent(SDL_WINDOWEVENT_RESTORED);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(hooks->pauses, (std::vector<bool>{true, false, true, false}));
  EXPECT_EQ(hooks->quits, 0);
}

TEST_F(SdlBackendTest, ClosingTheWindowDeliversQuitOnceAndEndsTheLoop) {
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  Quit();  // SDL follows the close of the last window with a quit
  EXPECT_FALSE(Frame());
  EXPECT_EQ(hooks->quits, 1);
  EXPECT_TRUE(backend.QuitRequested());
  // A later quit must not reach the hooks again, and Frame keeps returning false.
  Quit();
  EXPECT_FALSE(Frame());
  EXPECT_EQ(hooks->quits, 1);
  EXPECT_TRUE(hooks->pauses.empty());
}

TEST_F(SdlBackendTest, AResizedWindowLetterboxesAndMapsPointsIntoTheViewport) {
  struct Case {
    const char* what;
    int w, h;
    Vec2 screen;
    SDL_Point inside, bar;
    Vec2 insideGame, barGame;
  };
  // Wide: the viewport starts at x 230, so x 500 becomes 270, and x 10 lies in the bar and clamps
  // to 0. Tall: it starts 120 down, so y 600 is 480 into the game and 960 - 480 = 480 with y up,
  // while y 50 is in the top bar and clamps to 960.
  const Case cases[] = {
      {"wide", 1000, 960, {540, 960}, {500, 480}, {10, 100}, {270, 480}, {0, 860}},
      {"tall", 540, 1200, {540, 960}, {270, 600}, {100, 50}, {270, 480}, {100, 960}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The next Frame has to take in the new size before it maps the click, or the point would be
    // placed by the previous viewport.
    SDL_SetWindowSize(backend.Window(), c.w, c.h);
    Mouse(SDL_MOUSEBUTTONDOWN, c.inside.x, c.inside.y);
    ASSERT_TRUE(Frame());
    ExpectPoint(world.App().screenSize, c.screen);
    ExpectPoint(In().PointerPosition(), c.insideGame);
    // The release also leaves the pointer up for the next case.
    Mouse(SDL_MOUSEBUTTONUP, c.bar.x, c.bar.y);
    ASSERT_TRUE(Frame());
    ExpectPoint(In().PointerPosition(), c.barGame);
  }
}

TEST_F(SdlBackendTest, FrameDeltaIsRealElapsedTime) {
  // Sets the time from which the next frame is measured. The lower bound leaves a millisecond of
  // slack under the 25 ms delay, the upper one is wide enough for a slow machine.
  ASSERT_TRUE(Frame());
  SDL_Delay(25);
  ASSERT_TRUE(Frame());
  EXPECT_GE(backend.FrameDelta(), 0.024f);
  EXPECT_LT(backend.FrameDelta(), 5.0f);
}

// A landscape window: bars left and right of the game.
class SdlBackendRenderTest : public SdlBackendTest {
 protected:
  void SetUp() override { Open(800, 600); }
};

TEST_F(SdlBackendRenderTest, TheRenderStageClearsTheBarsBlackAndTheScreenshotHoldsOnlyTheGame) {
  mb::GameObject* cameraObject = world.CreateGameObject("Main Camera");
  cameraObject->SetTag("MainCamera");
  cameraObject->AddComponent<mb::Camera>()->backgroundColor = {1, 0.5f, 0, 1};
  // 600 high at 9:16 is 337.5 wide, rounded to 338, and (800 - 338) / 2 = 231 is left on each
  // side.
  ASSERT_EQ(backend.Viewport(), (mb::ViewportRect{231, 0, 338, 600}));

  ASSERT_TRUE(Frame());
  world.Step(backend.FrameDelta());
  using ReadPixelsFn = void (*)(int, int, int, int, unsigned, unsigned, void*);
  // Looked up at run time, so the test needs no GL header and spells out the two constants below.
  // The lookup and the calls need the GL context to be current, and glReadPixels counts y from the
  // bottom.
  auto readPixels = reinterpret_cast<ReadPixelsFn>(SDL_GL_GetProcAddress("glReadPixels"));
  ASSERT_NE(readPixels, nullptr);
  auto pixel = [&](int x, int y) {
    unsigned char p[4] = {};
    readPixels(x, y, 1, 1, 0x1908 /* GL_RGBA */, 0x1401 /* GL_UNSIGNED_BYTE */, p);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The game covers x 231 to 568, so 10 and 790 fall in the bars and 400 in the game.
  EXPECT_EQ(pixel(10, 300), (std::vector<int>{0, 0, 0})) << "left bar";
  EXPECT_EQ(pixel(790, 300), (std::vector<int>{0, 0, 0})) << "right bar";
  const std::vector<int> sky = pixel(400, 300);
  EXPECT_EQ(sky[0], 255);
  // 0.5 of 255 is 127.5, which may be stored as 127 or 128.
  EXPECT_NEAR(sky[1], 128, 1);
  EXPECT_EQ(sky[2], 0);

  const std::string path =
      (std::filesystem::temp_directory_path() / ("mb-sdl-shot-" + std::to_string(getpid()) + ".png")).string();
  ASSERT_TRUE(backend.SaveScreenshot(path));
  std::ifstream in(path, std::ios::binary);
  // 24 bytes reach just past the width and height in a PNG's first chunk: 8 of signature, 4 of
  // length, 4 of type, then two numbers of 4 bytes each. A shorter file makes the read fail.
  std::vector<unsigned char> head(24);
  in.read(reinterpret_cast<char*>(head.data()), 24);
  ASSERT_TRUE(in);
  EXPECT_EQ(std::vector<unsigned char>(head.begin() + 1, head.begin() + 4), (std::vector<unsigned char>{'P', 'N', 'G'}));
  // PNG stores numbers with the high byte first: 338 is 0, 0, 1, 82, or 256 + 82.
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be32(16), 338);
  EXPECT_EQ(be32(20), 600);
  backend.EndFrame(world);
  std::filesystem::remove(path);
}

TEST_F(SdlBackendTest, F12SavesAScreenshotIntoTheDataDirectoryAtTheEndOfTheFrame) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run side by side out of each other's directory, which
  // matters because the test counts the files in it.
  const fs::path dir = fs::temp_directory_path() / ("mb-sdl-data-" + std::to_string(getpid()));
  fs::create_directories(dir);
  world.App().dataDirectory = dir.string();
  KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F12);
  ASSERT_TRUE(Frame());
  world.Step(backend.FrameDelta());
  EXPECT_TRUE(fs::is_empty(dir)) << "taken at EndFrame, from the finished frame";
  backend.EndFrame(world);
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".png");
  EXPECT_GT(fs::file_size(files[0]), 0u);
  fs::remove_all(dir);
}

TEST_F(SdlBackendTest, AScreenshotToAnUnwritablePathFailsWithOneLogLine) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  ASSERT_TRUE(Frame());
  world.Step(backend.FrameDelta());
  EXPECT_FALSE(backend.SaveScreenshot("/nonexistent-dir/for/sure/shot.png"));
  // The frame is closed before the log is counted, so an extra error line from EndFrame would fail
  // the test too.
  backend.EndFrame(world);
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("/nonexistent-dir/for/sure/shot.png"));
}

}  // namespace
