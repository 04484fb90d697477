// The in-run overlay on the booted game: the star indicator, the progress trail, the back button and
// the tutorial's hint, finger and ring.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/AdManager.h"
#include "game/ui/FingerHint.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlayingController.h"
#include "tests/game/ui/ScreensWorld.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::FingerAnimation;
using mallowby::FingerHint;
using mallowby::GameState;
using mallowby::PlayManager;
using mallowby::UIManager;
using mallowby::UIPlayingController;
using mbtest::GameWorld;
using screenstest::Active;
using screenstest::kOutside;

// The booted game in a run of the first level.
class InRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.BootToMenu());
    game.Tap(kOutside);
    ASSERT_EQ(game.State(), GameState::Playing);
    pm = PlayManager::Instance();
    overlay = game.World().FindByPath("PlayingScreen")->GetComponent<UIPlayingController>();
    finger = game.World().FindByPath("PlayingScreen/Tutorial/Finger")->GetComponent<FingerHint>();
    ring = game.World().FindByPath("PlayingScreen/Tutorial/InnerCircle")->GetComponent<mb::Image>();
    ASSERT_TRUE(overlay && finger && ring);
    overlay->OnInnerCircleFilled().Subscribe([this] { ++filled; }).AddTo(bag);
  }
  // Which of the four pictures of PlayingScreen/Stars is active (-1: none or more than one).
  int ActivePicture() {
    int shown = -1;
    for (int i = 0; i < 4; ++i)
      if (Active(game, "PlayingScreen/Stars/Stars" + std::to_string(i))) {
        if (shown >= 0) return -1;
        shown = i;
      }
    return shown;
  }

  GameWorld game;
  PlayManager* pm = nullptr;
  UIPlayingController* overlay = nullptr;
  FingerHint* finger = nullptr;
  mb::Image* ring = nullptr;
  int filled = 0;
  mb::DisposeBag bag;
};

TEST_F(InRun, TheStarIndicatorShowsThePictureOfTheCountAndIgnoresCountsWithoutOne) {
  EXPECT_EQ(ActivePicture(), 0) << "a new run shows no star";
  struct Case {
    int stars;
    int picture;
  };
  for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 3}, Case{9, 3}, Case{-1, 3}, Case{0, 0}}) {
    SCOPED_TRACE(c.stars);
    pm->CurrentStar = c.stars;
    EXPECT_EQ(ActivePicture(), c.picture);
  }
}

TEST_F(InRun, TheTrailIsTheShareOfTheCourseBehindThePlayerClampedToTheWhole) {
  auto* fill = game.World().FindByPath("PlayingScreen/Trail/Fill")->GetComponent<mb::Image>();
  const float total = pm->totalDistance;
  ASSERT_GT(total, 0);
  struct Case {
    float distance;
    float amount;
  };
  for (const Case& c : {Case{0, 0}, Case{total / 4, 0.25f}, Case{total, 1}, Case{total * 3, 1}, Case{-5, 0}}) {
    SCOPED_TRACE(c.distance);
    pm->CurrentDistance = c.distance;
    EXPECT_FLOAT_EQ(fill->FillAmount(), c.amount);
  }
}

// One second of real time at a fifth of the game's speed fills the ring, and the director hears of it
// once; the frames are real time, so game time has gone on by only a fifth of a second.
TEST_F(InRun, TheRingFillsInOneSecondOfRealTimeWhateverTheTimeScale) {
  game.World().GetTime().timeScale = 0.2f;
  UIManager::Instance()->ShowTutorialInnerCircle();
  game.StepFrames(57);
  EXPECT_EQ(filled, 0);
  EXPECT_NEAR(ring->FillAmount(), 57.0f / 60, 1e-3);
  game.StepFrames(5);
  EXPECT_EQ(filled, 1);
  EXPECT_FLOAT_EQ(ring->FillAmount(), 0) << "the ring empties once it is full";
  game.StepFrames(60);
  EXPECT_EQ(filled, 1);
}

TEST_F(InRun, ReleasingBeforeTheRingIsFullEmptiesItAndReportsNothing) {
  UIManager* router = UIManager::Instance();
  router->ShowTutorialInnerCircle();
  game.StepFrames(30);
  router->ResetTutorialInnerCircle();
  EXPECT_FLOAT_EQ(ring->FillAmount(), 0);
  game.StepFrames(60);
  EXPECT_EQ(filled, 0);
  EXPECT_FLOAT_EQ(ring->FillAmount(), 0);

  // A hold that begins again in the frame of the release fills from empty, as one ring.
  router->ShowTutorialInnerCircle();
  game.StepFrames(30);
  router->ResetTutorialInnerCircle();
  router->ShowTutorialInnerCircle();
  game.StepFrames(45);
  EXPECT_EQ(filled, 0) << "the first ring ended with its release";
  game.StepFrames(20);
  EXPECT_EQ(filled, 1);
}

TEST_F(InRun, AHintShowsItsTextAndSetsTheFingersTriggerAndAnUnknownGestureSetsTriggerZero) {
  auto* text = game.World().FindByPath("PlayingScreen/Tutorial/Text")->GetComponent<mb::Label>();
  auto* canvas = screenstest::CanvasAt(game, "PlayingScreen/Tutorial");
  UIManager* router = UIManager::Instance();
  EXPECT_FALSE(canvas->Enabled()) << "no hint before the tutorial asks for one";
  struct Case {
    FingerAnimation gesture;
    const char* trigger;  // nullptr: no trigger, id 0
    mallowby::FingerGesture shows;
  };
  const Case cases[] = {
      {FingerAnimation::TouchDown, "TouchDown", mallowby::FingerGesture::TouchDown},
      {FingerAnimation::TouchUp, "TouchUp", mallowby::FingerGesture::TouchUp},
      {FingerAnimation::DontTouch, "DontTouch", mallowby::FingerGesture::DontTouch},
      {FingerAnimation::KeepTouch, "KeepTouch", mallowby::FingerGesture::KeepTouch},
      {static_cast<FingerAnimation>(7), nullptr, mallowby::FingerGesture::KeepTouch},
      {FingerAnimation::NoFinger, "None", mallowby::FingerGesture::None},
  };
  for (const Case& c : cases) {
    const std::string hint = std::string("Hint ") + (c.trigger ? c.trigger : "unknown");
    SCOPED_TRACE(hint);
    router->ShowTutorial(hint, c.gesture);
    EXPECT_EQ(text->text, hint);
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(finger->LastTrigger(), c.trigger ? FingerHint::StringToHash(c.trigger) : 0);
    EXPECT_EQ(finger->Gesture(), c.shows) << "an unknown trigger leaves the finger as it was";
    router->HideTutorial();
    EXPECT_FALSE(canvas->Enabled());
  }
  EXPECT_NE(FingerHint::StringToHash("TouchDown"), FingerHint::StringToHash("TouchUp"));
}

// The tutorial slows the game; the finger runs on real time, and only while its hint shows.
TEST_F(InRun, TheFingerMovesOnRealTimeOnlyWhileItsHintShows) {
  auto* hand = game.World().FindByPath("PlayingScreen/Tutorial/Finger/Hand")->GetComponent<mb::RectTransform>();
  game.World().GetTime().timeScale = 0;
  UIManager::Instance()->ShowTutorial("Hold", FingerAnimation::TouchDown);
  game.StepFrames(2);
  ASSERT_TRUE(finger->IsPlaying());
  const mb::Vec2 at = hand->anchoredPosition;
  game.StepFrames(6);
  EXPECT_NE(hand->anchoredPosition.y, at.y) << "the finger moves while game time stands still";

  UIManager::Instance()->HideTutorial();
  game.StepFrames(1);
  EXPECT_FALSE(finger->IsPlaying()) << "a hidden hint animates nothing";
  UIManager::Instance()->ShowTutorial("Hold", FingerAnimation::KeepTouch);
  game.StepFrames(1);
  EXPECT_TRUE(finger->IsPlaying());
}

// The back button of a run: once the first level is cleared. It restores normal time before the home
// screen's state is published, reloads the level and asks for an interstitial.
TEST(PlayingOverlay, TheBackButtonLeavesARunSlowedByTheTutorialAtNormalTime) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  game.Tap(kOutside);
  EXPECT_FALSE(Active(game, "PlayingScreen/BackButton")) << "a player on the first level cannot leave a run";
  pm->Goal();
  pm->EndGame();
  ASSERT_TRUE(mallowby::LevelManager::Instance()->DataList()[0].isCleared);
  pm->Home();
  game.StepSeconds(0.5f);
  game.Tap(kOutside);
  ASSERT_TRUE(Active(game, "PlayingScreen/BackButton"));
  game.StepFrames(2);

  float timeScaleAtMenu = -1;
  mb::DisposeBag bag;
  pm->OnGameStateChanged()
      .Subscribe([&](const mallowby::State& s) {
        if (s.CurrentGameState == GameState::Menu) timeScaleAtMenu = game.World().GetTime().timeScale;
      })
      .AddTo(bag);
  const int interstitials = mallowby::AdManager::Instance()->RequestCount(mallowby::AdName::Interstitial);
  const mb::ObjectId stageBefore = mallowby::StageManager::Instance()->Id();
  game.World().GetTime().timeScale = 0.2f;
  game.Click(game.ScreenPointOf("PlayingScreen/BackButton"));
  EXPECT_FLOAT_EQ(timeScaleAtMenu, 1);
  EXPECT_EQ(game.State(), GameState::Menu);
  EXPECT_EQ(mallowby::AdManager::Instance()->RequestCount(mallowby::AdName::Interstitial), interstitials + 1);
  ASSERT_TRUE(game.StepUntil([&] {
    auto* stage = mallowby::StageManager::Instance();
    return stage && !(stage->Id() == stageBefore);
  })) << "the level is loaded again";
}

}  // namespace
