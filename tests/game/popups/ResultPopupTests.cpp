// The result popups in the booted game: what they show (counted distance and coins, multiplier,
// stars and dings), what their buttons do (double coins, next level with the roulette rule, retry,
// continue), as a player meets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/audio/RecordingHaptics.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/ui/UIFailedController.h"
#include "game/ui/UISuccessController.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::AdManager;
using mallowby::AdName;
using mallowby::CoinManager;
using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::PlayManager;
using mallowby::UIFailedController;
using mallowby::UISuccessController;
using mbtest::GameWorld;
using mbtest::TempDir;

// Tapping this point on the home screen starts a run; the tests that need GameState::Playing tap
// it and then assert the state.
constexpr mb::Vec2 kOutside{540, 700};
// The labels hold this tag as plain text in front of the number, so the expected strings must
// carry it too: 36 coins read as the tag followed by "36".
const std::string kCoin = "<sprite=\"IconCoin\" index=0>";

// Null both when the path names no object and when the object lacks the component, so the two
// cases look the same to a caller.
template <class T>
T* Find(GameWorld& game, const std::string& path) {
  mb::GameObject* g = game.World().FindByPath(path);
  return g ? g->GetComponent<T>() : nullptr;
}
// A missing label gives a text that names the path, so a failed comparison tells what was not
// found instead of reading through null. Two reads of the same missing label compare equal, so a
// test that compares them has to check for the label first.
std::string Text(GameWorld& game, const std::string& path) {
  auto* label = Find<mb::Label>(game, path);
  return label ? label->text : "<no label at " + path + ">";
}
// The far-off fallback is the same for every missing path. Two missing objects would therefore
// seem to share a place, which matters to tests that expect one object to take over the place of
// another.
mb::Vec2 Place(GameWorld& game, const std::string& path) {
  auto* rt = Find<mb::RectTransform>(game, path);
  return rt ? rt->anchoredPosition : mb::Vec2{-1e9f, -1e9f};
}
// A popup counts as shown while its canvas is enabled; whether its object is active is not asked.
// A missing popup counts as hidden.
bool Shown(GameWorld& game, const std::string& popup) {
  auto* canvas = Find<mb::Canvas>(game, popup);
  return canvas && canvas->Enabled();
}

// Every text of `texts` in a line of `log` at or after `from`, each in a later line than the one
// before it.
testing::AssertionResult InOrder(const mb::MemorySink& log, size_t from, std::initializer_list<std::string> texts) {
  const auto entries = log.Entries();
  size_t at = from;
  for (const std::string& text : texts) {
    while (at < entries.size() && entries[at].line.find(text) == std::string::npos) ++at;
    if (at == entries.size()) return testing::AssertionFailure() << "\"" << text << "\" is missing or out of order";
    // Stepping past the match keeps two texts from being found in the same line.
    ++at;
  }
  return testing::AssertionSuccess();
}
// Counts lines, not occurrences: a line holding the text twice adds one. Callers take the log's
// size before an action and pass it as `from`, so that lines logged earlier, during boot for
// instance, do not count.
size_t LinesFrom(const mb::MemorySink& log, size_t from, const std::string& text) {
  const auto entries = log.Entries();
  size_t n = 0;
  for (size_t i = from; i < entries.size(); ++i) n += entries[i].line.find(text) != std::string::npos;
  return n;
}

// The booted game on its home screen, with its two result popups.
class Booted {
 public:
  // Fatal gtest assertions cannot be used in a constructor, so the outcome is kept in `ok`. Each
  // test asserts it first, and only then may it use `success` and `failed`, which are null if
  // their popup was not found.
  explicit Booted(const mallowby::GameOptions& options = {}) : game(dir.Str(), options) {
    ok = game.BootToMenu();
    success = Find<UISuccessController>(game, "SuccessPopup");
    failed = Find<UIFailedController>(game, "FailedPopup");
    ok = ok && success && failed;
  }
  mb::RecordingAudioDevice& Sounds() { return *game.Engine().Audio().Recording(); }
  // The cast to a reference throws std::bad_cast if the engine runs with any other haptics, so a
  // wrong setup ends the test instead of giving empty cues.
  mb::RecordingHaptics& Haptics() { return dynamic_cast<mb::RecordingHaptics&>(game.Engine().GetHaptics()); }

  // Declared before `game` because members are built in this order and destroyed in reverse: the
  // directory exists before the game boots in it and is removed only after the game has gone.
  TempDir dir;
  GameWorld game;
  bool ok = false;
  UISuccessController* success = nullptr;
  UIFailedController* failed = nullptr;
};

TEST(ResultPopups, TheSuccessPopupCountsTheDistanceUpFromTwentyBelowAndEndsOnItRoundedHalfToEven) {
  Booted b;
  ASSERT_TRUE(b.ok);
  struct Case {
    float distance;
    const char* first;  // shown from the call on
    const char* last;
  };
  // The count starts 20 below the distance, but not under zero, and both ends are rounded with
  // halves going to the even number. 120.5 runs from 100.5, shown as 100, to 120; 121.5 runs from
  // 101.5, shown as 102, to 122. 15 would start at -5 and is held at 0.
  const Case cases[] = {{15, "0m", "15m"}, {120.5f, "100m", "120m"}, {121.5f, "102m", "122m"}, {20, "0m", "20m"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    // Set before ShowPopup, since the first text is checked right after the call, with no frame in
    // between.
    PlayManager::Instance()->CurrentDistance = c.distance;
    b.success->ShowPopup();
    EXPECT_EQ(Text(b.game, "SuccessPopup/Panel/Distance"), c.first);
    // Thirty frames are half a second, the middle of the count, where the text must have left its
    // start and not yet reached its end.
    b.game.StepFrames(30);
    const std::string halfway = Text(b.game, "SuccessPopup/Panel/Distance");
    EXPECT_NE(halfway, c.first);
    EXPECT_NE(halfway, c.last) << "the count takes 1 s";
    // This makes 61 frames in all, one more than the second the count takes.
    b.game.StepFrames(31);
    EXPECT_EQ(Text(b.game, "SuccessPopup/Panel/Distance"), c.last);
  }
}

TEST(ResultPopups, TheFailedPopupShowsTheCoinsPickedUpAndTheSuccessPopupTheRewardWithItsMultiplier) {
  Booted b;
  ASSERT_TRUE(b.ok);
  struct Case {
    int earned, rate;
    std::string failedCoins, successCoins, multiplier;
  };
  // The failed popup leaves the rate out, while the success popup multiplies: 12 coins at rate 3
  // show as 12 on the one and 36 on the other. A reward of 0 must still show its number.
  const Case cases[] = {{12, 3, kCoin + "12", kCoin + "36", "x3"},
                        {0, 5, kCoin + "0", kCoin + "0", "x5"},
                        {7, 1, kCoin + "7", kCoin + "7", "x1"}};
  auto* coins = CoinManager::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.successCoins);
    coins->earnedCoin = c.earned;
    coins->bonusRate = c.rate;
    PlayManager::Instance()->CurrentDistance = 33.5f;
    b.failed->ShowPopup();
    EXPECT_EQ(Text(b.game, "FailedPopup/Panel/Coins"), c.failedCoins) << "set at once";
    EXPECT_EQ(Text(b.game, "FailedPopup/Panel/Distance"), "34m");
    b.failed->HidePopup();

    b.success->ShowPopup();
    EXPECT_EQ(Text(b.game, "SuccessPopup/Panel/Coins"), kCoin + "0") << "the count starts at 0";
    EXPECT_EQ(Text(b.game, "SuccessPopup/Panel/Bonus/Label"), c.multiplier);
    // A little longer than the one second count, so the final value is on the label.
    b.game.StepSeconds(1.1f);
    EXPECT_EQ(Text(b.game, "SuccessPopup/Panel/Coins"), c.successCoins);
    b.success->HidePopup();
    // Lets the closing finish before the next case opens the popups again, because a closing ends
    // by hiding its canvas.
    b.game.StepSeconds(0.5f);
  }
}

TEST(ResultPopups, StarsLightOneByOneWithTheirDingsAndOnlyInTheSlotsThereAre) {
  Booted b;
  ASSERT_TRUE(b.ok);
  struct Case {
    int stars;
    // The values are frames at 60 a second: 0.5 s is frame 30, 0.7 s is frame 42 and 1.1 s is
    // frame 66.
    std::vector<int> litAtFrame;  // per slot; the three slots light 0.5, 0.7 and 1.1 s after the call
    std::vector<std::string> dings;
  };
  // All cases run on one popup, so their order matters: the show of none follows a show of three
  // and proves the reset. Five stars must give the same result as three, as there is no fourth
  // slot to light and no fourth ding.
  const Case cases[] = {{3, {30, 42, 66}, {"ding1", "ding2", "ding3"}},
                        {0, {}, {}},  // after a show of three: every slot blank again
                        {5, {30, 42, 66}, {"ding1", "ding2", "ding3"}},
                        {1, {30}, {"ding1"}}};
  const char* slots[] = {"SuccessPopup/Panel/Stars/Star1", "SuccessPopup/Panel/Stars/Star2",
                         "SuccessPopup/Panel/Stars/Star3"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stars);
    PlayManager::Instance()->CurrentStar = c.stars;
    // Drops the sounds of the case before, so that the dings found below belong to this show.
    b.Sounds().ClearHistory();
    b.success->ShowPopup();
    std::vector<int> lit;
    float peak = 0;
    // Ninety frames reach 24 past the last lighting at frame 66, which leaves the stars time to
    // swell and settle.
    for (int frame = 1; frame <= 90; ++frame) {
      // Goes on from the first slot not yet recorded, so a frame is noted once per slot and in
      // slot order. Two slots lighting together would both be noted for the same frame.
      for (int i = static_cast<int>(lit.size()); i < 3 && Find<mb::Image>(b.game, slots[i])->sprite == "StarFull"; ++i)
        lit.push_back(frame - 1);  // the state before this frame's step
      b.game.Step();
      peak = std::max(peak, Find<mb::Image>(b.game, slots[0])->GetTransform().LocalScale().x);
    }
    EXPECT_EQ(lit, c.litAtFrame);
    for (size_t i = c.litAtFrame.size(); i < 3; ++i) EXPECT_EQ(Find<mb::Image>(b.game, slots[i])->sprite, "StarEmpty");
    std::vector<std::string> dings;
    // Other clips may play during the show, so only names beginning with "ding" are compared, in
    // the order they were played.
    for (const std::string& clip : b.Sounds().ClipNames())
      if (clip.rfind("ding", 0) == 0) dings.push_back(clip);
    EXPECT_EQ(dings, c.dings);
    if (c.stars > 0) {
      EXPECT_NEAR(peak, 1.5f, 1e-3f) << "a lit star swells to 1.5";
      EXPECT_EQ(Find<mb::Image>(b.game, slots[0])->GetTransform().LocalScale(), mb::Vec3::One());
    }
  }
}

TEST(ResultPopups, DoubleCoinsPaysTheRewardAgainPutsNextInItsPlaceAndTheNextSuccessPutsItBack) {
  Booted b;
  ASSERT_TRUE(b.ok);
  auto* coins = CoinManager::Instance();
  auto* ads = AdManager::Instance();
  coins->earnedCoin = 12;
  coins->bonusRate = 3;
  const std::string twice = "SuccessPopup/Panel/TwiceButton", next = "SuccessPopup/Panel/NextButton";
  // The resting places are read before the first show. They have to differ, or the swap checked
  // below could not be told from no move at all.
  const mb::Vec2 nextRest = Place(b.game, next), twiceRest = Place(b.game, twice);
  ASSERT_NE(nextRest, twiceRest);

  // The second round is the real check of the reset: it starts from the swapped layout the first
  // round leaves behind.
  for (int show = 0; show < 2; ++show) {
    SCOPED_TRACE(show);
    b.success->ShowPopup();
    EXPECT_TRUE(b.game.World().FindByPath(twice)->ActiveSelf()) << "shown again on every success";
    EXPECT_EQ(Place(b.game, next), nextRest);
    b.game.StepSeconds(1);  // the buttons are in
    // Both shows use the same ad counter, so the click is measured against its value just before.
    const int requests = ads->RequestCount(AdName::ExtraCoins);
    b.Haptics().Clear();
    const size_t from = b.game.Log().Entries().size();
    b.game.Click(b.game.ScreenPointOf(twice));
    EXPECT_EQ(ads->RequestCount(AdName::ExtraCoins), requests + 1);
    EXPECT_EQ(LinesFrom(b.game.Log(), from, "[Analytics] get_twice"), 1u);
    EXPECT_EQ(b.Haptics().Cues(), std::vector<mb::HapticCue>{mb::HapticCue::LightTap});
    EXPECT_TRUE(b.game.World().FindByPath(twice)->ActiveSelf()) << "nothing changes before the reward";

    // Noted while the button is still active, because the reward switches it off.
    const mb::Vec2 twicePoint = b.game.ScreenPointOf(twice);
    const int balance = coins->OwnedCoin.Value();
    ASSERT_TRUE(b.game.WatchAd()) << "the test advertisement plays to its reward and closes";
    // The reward is 12 coins at rate 3, so the advertisement pays another 36.
    EXPECT_EQ(coins->OwnedCoin.Value(), balance + 36);
    EXPECT_EQ(Place(b.game, next), twiceRest);
    EXPECT_FALSE(b.game.World().FindByPath(twice)->ActiveSelf());
    b.game.StepSeconds(0.2f);
    EXPECT_EQ(Text(b.game, "SuccessPopup/Panel/Coins"), kCoin + "36") << "the popup keeps the single reward";
    // The place was checked at once above; this looks again after 0.2 s of frames, when a layout
    // pass that put the button back would have shown.
    EXPECT_EQ(b.game.ScreenPointOf(next), twicePoint) << "the layout keeps the move";
  }
}

TEST(ResultPopups, TheRouletteIsDueFromLevelThreeOnEveryMultipleOfItsFrequencyAndNeverAtZero) {
  struct Case {
    int level, freq;
    bool due;
  };
  // Three conditions must hold together: a frequency above zero, a level of at least three and no
  // remainder. 8 every 4 is due, 6 every 4 leaves 2, and 2 every 1 has no remainder but is too
  // low. A frequency of 0 switches the roulette off and must not be divided by.
  const Case cases[] = {{0, 4, false}, {1, 4, false}, {2, 4, false}, {3, 4, false}, {4, 4, true},
                        {8, 4, true},  {6, 4, false}, {3, 3, true},  {0, 1, false}, {2, 1, false},
                        {3, 1, true},  {4, 0, false}, {0, 0, false}, {12, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(UISuccessController::IsRouletteDue(c.level, c.freq), c.due) << c.level << " every " << c.freq;
}

// Six levels (three scenes twice), so that the default frequency of 4 is reached.
mallowby::GameOptions SixLevels(const TempDir& dir, const std::string& extra = {}) {
  const std::string file = dir.File("remote.json");
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // a game reads it. `extra` lands after the scene_names object and therefore has to begin with a
  // comma.
  std::ofstream(file)
      << R"({"scene_names": {"sceneNames": ["Level1", "Level2", "Level3", "Level1", "Level2", "Level3"]})" << extra
      << "}";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  return options;
}

TEST(ResultPopups, NextLoadsTheNextLevelAFrameLaterAndShowsTheRouletteOnTheWayToLevelFourOnly) {
  struct Case {
    const char* remote;
    int from;
    std::string line;
    bool roulette;
  };
  // In the expected line cL is the level being loaded and the last number its remainder by the
  // frequency: from 3 it is 4, and 4 % 4 is 0. At frequency 0 a dash stands there. From 5 the
  // levels wrap to 0, whose remainder is 0 too, yet no roulette comes below level three.
  const Case cases[] = {{"", 3, "freq: 4 cL: 4 %:0", true},
                        {"", 0, "freq: 4 cL: 1 %:1", false},
                        {"", 2, "freq: 4 cL: 3 %:3", false},
                        {R"(, "roulette_freq": 0)", 3, "freq: 0 cL: 4 %:-", false},
                        {R"(, "roulette_freq": 2)", 5, "freq: 2 cL: 0 %:0", false}};  // after the last: level 0
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Declared before the game so that the settings file outlives it.
    TempDir remote;
    Booted b(SixLevels(remote, c.remote));
    ASSERT_TRUE(b.ok);
    auto* lm = LevelManager::Instance();
    ASSERT_EQ(lm->SceneNames().size(), 6u);
    lm->LoadLevel(c.from);
    ASSERT_TRUE(b.game.StepUntil([&] { return b.game.State() == GameState::Menu; }));
    const size_t from = b.game.Log().Entries().size();

    b.success->Next();
    // The state changes within the call itself, while the load follows in the next frame.
    EXPECT_EQ(b.game.State(), GameState::Loading);
    EXPECT_EQ(LinesFrom(b.game.Log(), from, "LateNext"), 0u) << "the load waits a frame";
    b.game.Step();
    const int to = (c.from + 1) % 6;
    EXPECT_EQ(lm->CurrentLevel(), to);
    EXPECT_TRUE(
        InOrder(b.game.Log(), from, {"LateNext", "[Analytics] level_next level=" + std::to_string(to), c.line}));
    EXPECT_EQ(LinesFrom(b.game.Log(), from, "Show Roulette"), c.roulette ? 1u : 0u);
    EXPECT_TRUE(b.game.StepUntil([&] { return b.game.State() == GameState::Menu; })) << "the next level loads";
  }
}

TEST(ResultPopups, RetryFromTheFailedPopupReloadsTheLevelAFrameAfterTheLoadingState) {
  Booted b;
  ASSERT_TRUE(b.ok);
  auto* pm = PlayManager::Instance();
  b.game.Tap(kOutside);
  ASSERT_EQ(b.game.State(), GameState::Playing);
  // A run outlasts the closing its start gave the popups (a closing ends by hiding its canvas).
  b.game.StepSeconds(0.5f);
  pm->EndGame();  // shrunk below the limit
  ASSERT_EQ(b.game.State(), GameState::GameOver);
  EXPECT_TRUE(Shown(b.game, "FailedPopup")) << "the router opens it";
  b.game.StepSeconds(1);

  b.Haptics().Clear();
  const size_t from = b.game.Log().Entries().size();
  b.game.Click(b.game.ScreenPointOf("FailedPopup/Panel/RetryButton"));
  EXPECT_EQ(b.game.State(), GameState::Loading);
  EXPECT_EQ(LinesFrom(b.game.Log(), from, "[Analytics] level_retry"), 0u) << "the retry waits a frame";
  // The tap cue belongs to the delayed part of the retry, along with the analytics line, so
  // neither may appear in the frame of the click.
  EXPECT_TRUE(b.Haptics().Cues().empty());
  b.game.Step();
  EXPECT_EQ(LinesFrom(b.game.Log(), from, "[Analytics] level_retry level=0"), 1u);
  EXPECT_EQ(b.Haptics().Cues(), std::vector<mb::HapticCue>{mb::HapticCue::LightTap});
  EXPECT_TRUE(b.game.StepUntil([&] { return b.game.State() == GameState::Menu; })) << "the level reloads";
  b.game.StepSeconds(0.5f);
  EXPECT_FALSE(Shown(b.game, "FailedPopup"));
}

TEST(ResultPopups, AContinueAfterTheAdvertisementSlidesThePopupOutAndTheRunGoesOnWithItsStars) {
  Booted b;
  ASSERT_TRUE(b.ok);
  auto* pm = PlayManager::Instance();
  auto* ads = AdManager::Instance();
  b.game.Tap(kOutside);
  ASSERT_EQ(b.game.State(), GameState::Playing);
  // A value other than zero, so that a continue which started the run afresh would be noticed.
  pm->CurrentStar = 2;
  b.game.StepSeconds(0.5f);
  // Text gives the same placeholder each time for a missing label, so the comparison at the end
  // would pass without this check.
  ASSERT_NE(Find<mb::Label>(b.game, "PlayingScreen/LevelNumber"), nullptr);
  const std::string levelNumber = Text(b.game, "PlayingScreen/LevelNumber");
  pm->EndGame();
  ASSERT_EQ(b.game.State(), GameState::GameOver);
  b.game.StepSeconds(1);

  b.game.Click(b.game.ScreenPointOf("FailedPopup/Panel/SkipButton"));
  EXPECT_EQ(ads->RequestCount(AdName::GameOver), 1);
  EXPECT_EQ(b.game.State(), GameState::GameOver) << "nothing before the reward";
  EXPECT_TRUE(Shown(b.game, "FailedPopup"));

  // Declared before the bag, so it is still there for as long as the bag holds the subscription
  // that writes to it.
  mallowby::State last{};
  mb::DisposeBag bag;
  pm->OnGameStateChanged().Subscribe([&](const mallowby::State& s) { last = s; }).AddTo(bag);
  ASSERT_TRUE(b.game.WatchAd()) << "the test advertisement plays to its reward and closes";
  // The last change heard must lead straight from GameOver to Playing; a detour through Loading
  // would leave another previous state.
  EXPECT_EQ(last.CurrentGameState, GameState::Playing);
  EXPECT_EQ(last.PreviousGameState, GameState::GameOver);
  EXPECT_EQ(pm->CurrentStar.Value(), 2);
  b.game.StepSeconds(0.3f);
  EXPECT_FALSE(Shown(b.game, "FailedPopup")) << "slid out";
  EXPECT_EQ(Text(b.game, "PlayingScreen/LevelNumber"), levelNumber);
  EXPECT_EQ(b.game.State(), GameState::Playing);
}

}  // namespace
