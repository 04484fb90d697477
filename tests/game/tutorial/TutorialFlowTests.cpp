// The tutorial of the two teaching levels on the booted game, played as a newcomer does: the hints
// and fingers at each step, the slowdown in real time, the ring that fills over one second of real
// time while game time crawls, the touches the director refuses; the remote switch that removes it,
// and a replay of the cleared first level, which shows none.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiSystem.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/core/TutorialManager.h"
#include "game/gameplay/PlayerController.h"
#include "game/ui/FingerHint.h"
#include "tests/support/GameWorld.h"
#include "tools/levelbot/LevelBot.h"
#include "tools/levelbot/UiClicks.h"

namespace {

using mallowby::FingerGesture;
using mallowby::FingerHint;
using mallowby::GameState;
using mallowby::PlayerController;
using mallowby::TutorialManager;
using mbtest::GameWorld;
using Step = TutorialManager::TutorialType;

constexpr mb::Vec2 kOutside = mbbot::LevelBot::kTouchPoint;  // the middle of the screen, no button

// What the in-run overlay's hint shows.
struct Hint {
  bool shown = false;
  std::string text;
  FingerGesture gesture = FingerGesture::None;
  bool operator==(const Hint& o) const {
    return shown == o.shown && (!shown || (text == o.text && gesture == o.gesture));
  }
};
std::ostream& operator<<(std::ostream& os, const Hint& h) {
  if (!h.shown) return os << "(hidden)";
  return os << '"' << h.text << "\" finger " << static_cast<int>(h.gesture);
}
const Hint kHidden{};

Hint HintOf(GameWorld& game) {
  mb::World& w = game.World();
  Hint h;
  auto* canvas = w.FindByPath("PlayingScreen/Tutorial")->GetComponent<mb::Canvas>();
  h.shown = canvas && canvas->Enabled();
  if (auto* label = w.FindByPath("PlayingScreen/Tutorial/Text")->GetComponent<mb::Label>()) h.text = label->text;
  if (auto* finger = w.FindByPath("PlayingScreen/Tutorial/Finger")->GetComponent<FingerHint>())
    h.gesture = finger->Gesture();
  return h;
}

PlayerController& Player() {
  return *dynamic_cast<PlayerController*>(mallowby::StageManager::Instance()->GetPlayerController());
}
float PlayerX() { return Player().GetTransform().Position().x; }
float TimeScale(GameWorld& game) { return game.World().GetTime().timeScale; }
Step StepNow() { return TutorialManager::Instance()->EnableTutorial(); }

void Press(GameWorld& game) {
  game.Step([](mb::Input& in) { in.TouchBegin(0, kOutside); });
}
void Release(GameWorld& game) {
  game.Step([](mb::Input& in) { in.TouchEnd(0, kOutside); });
}
bool StepUntilStep(GameWorld& game, Step step, int maxFrames = 900) {
  return game.StepUntil([&] { return StepNow() == step; }, maxFrames);
}

// A run played to its end by the level bot, which does as the hints say; every distinct hint shown
// on the way, and whether the time scale ever left 1.
struct Played {
  GameState end = GameState::Playing;
  std::vector<Hint> hints;
  bool slowed = false;
};
Played PlayWithTheBot(GameWorld& game, bool tapToStart = true) {
  Played p;
  if (tapToStart) {
    for (int i = 0; i < 180 && game.Engine().Ui().Raycast(kOutside); ++i) game.Step();
    game.Tap(kOutside);
  }
  mbbot::LevelBot bot(game.World());
  Hint last;
  for (int i = 0; i < 60 * 90; ++i) {
    const GameState s = game.State();
    if (s == GameState::Success || s == GameState::GameOver) break;
    game.Step([&](mb::Input& in) { bot.Think(in); });
    const Hint now = HintOf(game);
    if (!(now == last)) p.hints.push_back(now);
    last = now;
    p.slowed = p.slowed || TimeScale(game) != 1;
  }
  if (bot.FingerDown()) game.Step([&](mb::Input& in) { bot.Release(in); });
  p.end = game.State();
  return p;
}

bool ClickWhenShown(GameWorld& game, const std::string& path) {
  if (!mbbot::WaitUntilClickable(game.Engine(), path, 300, [&] { game.Step(); })) return false;
  game.Click(game.ScreenPointOf(path));
  return true;
}

bool WaitForHome(GameWorld& game, int level) {
  const bool ok = game.StepUntil([&] {
    auto* stage = mallowby::StageManager::Instance();
    return game.State() == GameState::Menu && stage && stage->GetPlayerController() &&
           mallowby::LevelManager::Instance()->CurrentLevel() == level;
  });
  game.Step();  // the level's objects start in the frame after its load completed
  return ok;
}

// Level 1 step by step: refused touches, the slowdown, an early release, the ring, "Hold on!", the
// release that jumps; then the bot plays on to the goal, goes on by Next, and plays level 2 (spin and
// fall) doing as the hints say.
TEST(Tutorial, ANewcomerPlaysBothTeachingLevelsDoingAsTheHintsSay) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  ASSERT_TRUE(TutorialManager::Instance());
  EXPECT_EQ(StepNow(), Step::enableFree) << "touches pass until the first volume";
  game.Tap(kOutside);
  ASSERT_EQ(game.State(), GameState::Playing);

  // "Keep going": touches are refused, time runs normally.
  ASSERT_TRUE(StepUntilStep(game, Step::none));
  EXPECT_EQ(HintOf(game), (Hint{true, "Keep going", FingerGesture::None}));
  EXPECT_EQ(TimeScale(game), 1);
  game.Tap(kOutside);
  EXPECT_EQ(HintOf(game), (Hint{true, "Keep going", FingerGesture::DontTouch}));
  EXPECT_FALSE(Player().IsSquashing());
  EXPECT_FALSE(Player().IsTouching()) << "a refused touch leaves every flag";
  EXPECT_TRUE(Player().IsGrounded());

  // The squash step slows the game to a near standstill in under a second of real time.
  ASSERT_TRUE(StepUntilStep(game, Step::enableSquash));
  EXPECT_EQ(HintOf(game), (Hint{true, "Press & Hold", FingerGesture::TouchDown}));
  const float stopX = PlayerX();
  // From normal speed: 0.2 after 0.16 s of real time, 0.1 after another 0.1 s, the standstill (the
  // last value written, which then stays) after another 0.5 s.
  int toFifth = -1, toTenth = -1, toStill = -1;
  float last = TimeScale(game);
  for (int frame = 1; frame <= 60; ++frame) {
    game.Step();
    const float scale = TimeScale(game);
    if (toFifth < 0 && scale <= 0.2f) toFifth = frame;
    if (toTenth < 0 && scale <= 0.1f + 1e-5f) toTenth = frame;
    if (toStill < 0 && scale == last) toStill = frame - 1;
    last = scale;
  }
  EXPECT_NEAR(toFifth * GameWorld::kStep, 0.16f, 0.02f);
  EXPECT_NEAR(toTenth * GameWorld::kStep, 0.26f, 0.04f);
  EXPECT_NEAR(toStill * GameWorld::kStep, 0.76f, 0.05f) << "about 0.76 s in all, in whole frames";
  EXPECT_NEAR(TimeScale(game), GameWorld::kStep / 5, 1e-4f) << "a fifth of the last frame's duration";
  EXPECT_LT(TimeScale(game), 0.01f);
  EXPECT_LT(PlayerX() - stopX, 1.2f) << "about 0.14 s of game time in the slowdown";

  // Let go before the ring is full: nothing happens, the ring empties, the game stays slowed.
  auto* ring = game.World().FindByPath("PlayingScreen/Tutorial/InnerCircle")->GetComponent<mb::Image>();
  ASSERT_TRUE(ring);
  Press(game);
  game.StepFrames(30);
  EXPECT_NEAR(ring->FillAmount(), 0.5f, 0.03f) << "real time, not the crawling game time";
  Release(game);
  game.Step();
  EXPECT_EQ(ring->FillAmount(), 0);
  EXPECT_FALSE(Player().IsSquashing());
  EXPECT_EQ(StepNow(), Step::enableSquash);
  EXPECT_LT(TimeScale(game), 0.01f);

  // A new hold fills a new ring in one second of real time; then the blob squashes at normal time.
  Press(game);
  int frames = 1;
  while (!Player().IsSquashing() && frames < 200) {
    game.Step();
    ++frames;
  }
  EXPECT_NEAR(frames, 61, 1) << "one second at 60 frames a second";
  EXPECT_LT(PlayerX() - stopX, 1.5f) << "the game crawled all along";
  EXPECT_EQ(StepNow(), Step::prohibitUp);
  EXPECT_EQ(HintOf(game), kHidden);
  EXPECT_EQ(TimeScale(game), 1);

  // Letting go now is refused with "Hold on!" and slows the game; the next press restores the time.
  Release(game);
  EXPECT_EQ(HintOf(game), (Hint{true, "Hold on!", FingerGesture::KeepTouch}));
  game.StepFrames(5);
  EXPECT_TRUE(Player().IsGrounded()) << "no jump";
  EXPECT_TRUE(Player().IsSquashing());
  EXPECT_LT(TimeScale(game), 1);
  Press(game);
  EXPECT_EQ(TimeScale(game), 1);
  EXPECT_EQ(StepNow(), Step::prohibitUp);

  // The jump step: "Release" lets the blob jump over the first enemy and frees every touch.
  ASSERT_TRUE(StepUntilStep(game, Step::enableJump));
  EXPECT_EQ(HintOf(game), (Hint{true, "Release", FingerGesture::TouchUp}));
  EXPECT_TRUE(Player().IsGrounded());
  Release(game);
  EXPECT_EQ(StepNow(), Step::enableFree);
  EXPECT_EQ(HintOf(game), kHidden);
  EXPECT_EQ(TimeScale(game), 1);
  EXPECT_FALSE(Player().IsGrounded()) << "the release jumped";

  const Played rest = PlayWithTheBot(game, /*tapToStart=*/false);
  ASSERT_EQ(rest.end, GameState::Success);
  EXPECT_TRUE(rest.hints.empty()) << "nothing more to teach in level 1";

  // Level 2: squash and jump again, then the spin over the gap and the release that drops the blob.
  ASSERT_TRUE(ClickWhenShown(game, "SuccessPopup/Panel/NextButton"));
  ASSERT_TRUE(WaitForHome(game, 1));
  EXPECT_EQ(StepNow(), Step::enableFree);
  const Played second = PlayWithTheBot(game);
  EXPECT_EQ(second.end, GameState::Success);
  const Hint press{true, "Press & Hold", FingerGesture::TouchDown};
  const Hint release{true, "Release", FingerGesture::TouchUp};
  const std::vector<Hint> want = {{true, "Keep going", FingerGesture::None},
                                  press,
                                  kHidden,
                                  release,
                                  kHidden,  // squash, jump
                                  press,
                                  kHidden,
                                  release,
                                  kHidden};  // spin, fall
  EXPECT_EQ(second.hints, want);
}

// Level 2's spin: the blob hangs in the air while the ring fills, then spins and hovers over the gap
// until the fall step, whose release drops it onto the far ground.
TEST(Tutorial, TheSpinStepHoldsTheBlobInTheAirUntilTheRingHasFilledAndTheFallDropsItAcrossTheGap) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  mallowby::LevelManager::Instance()->LoadLevel(1);
  ASSERT_TRUE(WaitForHome(game, 1));
  game.Tap(kOutside);
  mbbot::LevelBot bot(game.World());
  auto stepBot = [&] { game.Step([&](mb::Input& in) { bot.Think(in); }); };
  for (int i = 0; i < 3000 && StepNow() != Step::enableSpin; ++i) stepBot();
  ASSERT_EQ(StepNow(), Step::enableSpin);
  ASSERT_FALSE(Player().IsGrounded());
  const mb::Vec3 at = Player().GetTransform().Position();
  int frames = 0;
  while (!Player().IsSpinning() && frames < 200) {
    stepBot();
    ++frames;
  }
  EXPECT_NEAR(frames, 61, 1) << "the bot presses at once; the ring takes a second of real time";
  const mb::Vec3 spun = Player().GetTransform().Position();
  EXPECT_LT(spun.x - at.x, 1.5f);
  EXPECT_NEAR(spun.y, at.y, 1.0f) << "hanging in the air meanwhile";
  EXPECT_EQ(StepNow(), Step::prohibitUp);

  for (int i = 0; i < 600 && StepNow() != Step::enableFall; ++i) stepBot();
  ASSERT_EQ(StepNow(), Step::enableFall);
  EXPECT_TRUE(Player().IsSpinning()) << "still hovering when asked to let go";
  EXPECT_NEAR(Player().GetTransform().Position().y, spun.y, 0.1f);
  for (int i = 0; i < 600 && !Player().IsGrounded(); ++i) stepBot();
  EXPECT_EQ(StepNow(), Step::enableFree);
  EXPECT_GT(PlayerX(), 50.5f) << "landed on the ground beyond the gap";
  EXPECT_NEAR(Player().GetTransform().Position().y, 0, 0.01f);
}

// The remote switch off: no director, no hint and no slowdown; the volumes only deactivate.
TEST(Tutorial, WithTutorialOnFalseTheFirstLevelPlaysAtNormalTimeWithoutHints) {
  mbtest::TempDir dir;
  const std::string file = dir.File("remote.json");
  std::ofstream(file) << R"({"tutorial_on": false})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  GameWorld game({}, options);
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_FALSE(TutorialManager::Instance());
  EXPECT_FALSE(game.World().FindByPath("TutorialManager")) << "the director removed its own object";
  const Played run = PlayWithTheBot(game);
  EXPECT_EQ(run.end, GameState::Success);
  EXPECT_TRUE(run.hints.empty());
  EXPECT_FALSE(run.slowed);
  for (const char* volume : {"Tutorial/KeepGoing", "Tutorial/Squash", "Tutorial/Jump"}) {
    mb::GameObject* g = game.World().FindByPath(volume);
    ASSERT_TRUE(g) << volume;
    EXPECT_FALSE(g->ActiveSelf()) << volume << " deactivated as the blob passed";
  }
}

// The first level cleared and picked again from the home screen's strip: its volumes ignore the
// player; the second level still teaches.
TEST(Tutorial, AReplayOfTheClearedFirstLevelShowsNoTutorial) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  ASSERT_EQ(PlayWithTheBot(game).end, GameState::Success);
  ASSERT_TRUE(ClickWhenShown(game, "SuccessPopup/Panel/NextButton"));
  ASSERT_TRUE(WaitForHome(game, 1));
  ASSERT_TRUE(ClickWhenShown(game, "HomeScreen/LevelSelect/Viewport/Content/Panels/Level1"));
  ASSERT_TRUE(WaitForHome(game, 0));
  const Played replay = PlayWithTheBot(game);
  EXPECT_EQ(replay.end, GameState::Success);
  EXPECT_TRUE(replay.hints.empty());
  EXPECT_FALSE(replay.slowed);
  EXPECT_EQ(StepNow(), Step::enableFree);
  mb::GameObject* squash = game.World().FindByPath("Tutorial/Squash");
  ASSERT_TRUE(squash);
  EXPECT_TRUE(squash->ActiveSelf()) << "ignored, not spent";
}

// The gates step by step, with the step each leaves: what the flows above do not reach (a touch in
// the wrong place, the fall step's new touch, a release in the none step).
TEST(Tutorial, TheTouchGatesLetThroughOnlyTheTouchTheStepAsksFor) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  TutorialManager& t = *TutorialManager::Instance();
  game.Tap(kOutside);
  struct Case {
    void (TutorialManager::*show)();
    bool down;      // a touch-down, else a release
    bool isGround;  // where the blob is
    bool passes;
    Step after;
  };
  const Case cases[] = {
      {&TutorialManager::ShowTutorialSquash, true, false, false, Step::enableSquash},  // in the air
      {&TutorialManager::ShowTutorialSpin, true, true, false, Step::enableSpin},       // on the ground
      {&TutorialManager::ShowTutorialJump, true, true, false, Step::enableJump},
      {&TutorialManager::ShowTutorialJump, false, false, false, Step::enableJump},  // release in the air
      {&TutorialManager::ShowTutorialJump, false, true, true, Step::enableFree},
      {&TutorialManager::ShowTutorialFall, false, true, false, Step::enableFall},  // release on the ground
      {&TutorialManager::ShowTutorialFall, true, true, false, Step::enableFall},
      {&TutorialManager::ShowTutorialFall, true, false, true, Step::enableFall},  // a new touch in the air
      {&TutorialManager::ShowTutorialFall, false, false, true, Step::enableFree},
      {&TutorialManager::ShowTutorialNone, false, true, false, Step::none},
      {&TutorialManager::SetTutorialProhibit, true, false, false, Step::none},
      {&TutorialManager::ShowTutorialFree, true, false, true, Step::enableFree},
      {&TutorialManager::ShowTutorialFree, false, true, true, Step::enableFree},
  };
  auto* ring = game.World().FindByPath("PlayingScreen/Tutorial/InnerCircle")->GetComponent<mb::Image>();
  ASSERT_TRUE(ring);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.down ? "down" : "up") + (c.isGround ? " on the ground" : " in the air") +
                 " after step " + std::to_string(static_cast<int>(c.after)));
    (t.*c.show)();
    const bool passed = c.down ? t.TouchDown(c.isGround) : t.TouchUp(c.isGround);
    EXPECT_EQ(passed, c.passes);
    EXPECT_EQ(t.TouchSuccess(), c.passes);
    EXPECT_EQ(t.EnableTutorial(), c.after);
    if (c.passes) {
      EXPECT_EQ(TimeScale(game), 1);
    }
    game.Step();
    EXPECT_EQ(ring->FillAmount(), 0) << "no ring outside a held squash or spin in its place";
  }
  t.ShowTutorialFree();
}

// Leaving a run in the middle of a slowdown: the home screen runs at normal time, and the next run
// starts as a fresh director would.
TEST(Tutorial, LeavingARunDuringASlowdownEndsItAndResetsTheDirector) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  game.Tap(kOutside);
  ASSERT_TRUE(StepUntilStep(game, Step::enableSquash));
  game.StepFrames(5);
  ASSERT_LT(TimeScale(game), 1);
  mallowby::PlayManager::Instance()->Home();
  ASSERT_EQ(game.State(), GameState::Menu);
  game.StepFrames(30);
  EXPECT_EQ(TimeScale(game), 1) << "the slowdown does not take the time back down";
  EXPECT_EQ(StepNow(), Step::enableFree);
  EXPECT_EQ(HintOf(game), kHidden);
}

}  // namespace
