// The roulette in the booted game, as its spin button's advertisement pays it: which stop points a
// spin may choose, what each prize pays and shows, the development builds' walk through the stop
// points, the won character taken into use, and the screen opening on the way to level index 4.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/ui/UIRouletteController.h"
#include "game/ui/UISuccessController.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::AdManager;
using mallowby::AdName;
using mallowby::CoinManager;
using mallowby::GameState;
using mallowby::LevelManager;
using mallowby::SaveData;
using mallowby::UIRouletteController;
using mbtest::GameWorld;
using mbtest::TempDir;

constexpr const char* kScreen = "RouletteScreen";
constexpr int kSmallCoins = 500;  // the scene's small-zone prize

// Returns a copy, which a test may change without touching the game's own list. It needs a booted
// game, since it reads the ResourceManager's instance.
std::vector<std::string> Catalogue() { return mallowby::ResourceManager::Instance()->ids; }
// The list keeps the order of unlocking, newest last; the tests rely on this when they read the
// character just won from its end.
std::vector<std::string> Unlocked() { return SaveData::Savedatabase().GetStringList("ActivatedCharacters", {}); }
int Balance() { return CoinManager::Instance()->OwnedCoin.Value(); }

// False as well when a parent is inactive or when the path names nothing.
bool Active(GameWorld& game, const std::string& path) {
  mb::GameObject* g = game.World().FindByPath(path);
  return g && g->ActiveInHierarchy();
}
// The coin icons and the stars of a prize fly as children of Wrapper, so its child count is the
// number in flight.
size_t Flyers(GameWorld& game) {
  mb::GameObject* wrapper = game.World().FindByPath(std::string(kScreen) + "/Wrapper");
  return wrapper ? wrapper->GetTransform().ChildCount() : 0;
}
bool HasDescendant(const mb::GameObject& g, const std::string& name) {
  for (mb::Transform* child : g.GetTransform().Children())
    if (child->GetGameObject().Name() == name || HasDescendant(child->GetGameObject(), name)) return true;
  return false;
}
// Used only for a failure message. Each name is followed by its children in brackets, so A with a
// child B gives "A(B() ) ".
std::string Names(const mb::GameObject& g) {
  std::string out;
  for (mb::Transform* child : g.GetTransform().Children()) out += child->GetGameObject().Name() + "(" + Names(child->GetGameObject()) + ") ";
  return out;
}
// Counts over the whole log since the start, so a test whose line may have been logged before
// compares with an earlier count.
size_t Lines(const mb::MemorySink& log, const std::string& text) {
  size_t n = 0;
  for (const auto& e : log.Entries()) n += e.line.find(text) != std::string::npos;
  return n;
}

// The booted game on its home screen with the roulette at hand.
class Booted {
 public:
  // The directory comes from the caller, so that a test can boot a second game on the saved data
  // of the first.
  explicit Booted(const std::string& dir = {}, const mallowby::GameOptions& options = {}) : game(dir, options) {
    ok = game.BootToMenu();
    mb::GameObject* g = game.World().FindByPath(kScreen);
    roulette = g ? g->GetComponent<UIRouletteController>() : nullptr;
    ok = ok && roulette;
  }
  // Reads the screen without a null check, so it may be called only after `ok` has been asserted.
  bool Shown() {
    auto* canvas = game.World().FindByPath(kScreen)->GetComponent<mb::Canvas>();
    return canvas->Enabled();
  }
  // Opens a visit in a development build whose next stop point is `stop`.
  void OpenAt(int stop) {
    // In a development build the stop point comes from the saved RouletteCounter instead of the
    // random generator, which makes the prize predictable. Both values are set before the visit
    // opens and the spin reads them.
    game.World().App().developmentBuild = true;
    SaveData::SetInt("RouletteCounter", stop);
    roulette->ShowCanvas();
    game.StepSeconds(0.5f);
  }
  // A spin paid by its advertisement, played to the end of its prize.
  void SpinToTheEnd() {
    // Calls the spin directly, as the advertisement's reward would, so no advertisement has to be
    // played. The 3.2 s cover the turning of the wheel and the start of the prize.
    roulette->SpinRoulette();
    game.StepSeconds(3.2f);
  }

  GameWorld game;
  bool ok = false;
  UIRouletteController* roulette = nullptr;
};

TEST(Roulette, TheFirstSpinOfEveryVisitPaysCoinsAndLaterSpinsReachEveryStopPoint) {
  Booted b;
  ASSERT_TRUE(b.ok);
  std::set<int> later;
  // Fixed seeds make the result the same on every run, and a failure names its seed. The spins are
  // not played out: the stop point is chosen within SpinRoulette, so it can be read at once.
  for (uint64_t seed = 1; seed <= 300; ++seed) {
    b.game.World().GetRandom().Seed(seed);
    b.roulette->ShowCanvas();
    // The count decides whether a spin is the first of its visit; without this reset only the
    // first of the 300 visits would test the rule.
    ASSERT_EQ(b.roulette->RouletteCount(), 0) << "a visit starts its count afresh";
    b.roulette->SpinRoulette();
    const int first = b.roulette->LastStopPoint();
    ASSERT_GE(first, 0);
    // Stop points 0 to 3 pay coins, while 4 and 5 lie in the small zone that holds the characters.
    ASSERT_LT(first, 4) << "seed " << seed << ": the first spin stopped in the character zone";
    b.roulette->SpinRoulette();
    later.insert(b.roulette->LastStopPoint());
  }
  // Both directions are checked: each of the six points is reached by a later spin, and no other
  // value appears.
  EXPECT_EQ(later, (std::set<int>{0, 1, 2, 3, 4, 5}));
}

TEST(Roulette, TheSpinButtonAsksForTheRouletteAdvertisementAndTurnsNothingByItself) {
  Booted b;
  ASSERT_TRUE(b.ok);
  b.roulette->ShowCanvas();
  // Gives the screen time to open before the button's place is read and clicked.
  b.game.StepSeconds(0.6f);
  const int before = AdManager::Instance()->RequestCount(AdName::Roulette);
  b.game.Click(b.game.ScreenPointOf(std::string(kScreen) + "/SpinButton"));
  b.game.StepFrames(2);
  EXPECT_EQ(AdManager::Instance()->RequestCount(AdName::Roulette), before + 1);
  EXPECT_EQ(b.roulette->RouletteCount(), 0) << "no spin until the advertisement pays";
  EXPECT_TRUE(Active(b.game, std::string(kScreen) + "/SpinButton"));
  EXPECT_TRUE(Active(b.game, std::string(kScreen) + "/BackButton"));
}

TEST(Roulette, ACoinPrizeIsCreditedInFullAndSendsOneIconPerFiftyCoins) {
  struct Case {
    int coins;
    size_t icons;
  };
  // One icon per full fifty, rounded down: 49 gives none, 120 gives 2 and 300 gives 6. The balance
  // must still grow by the whole amount, so the 20 coins left over from 120 are paid without an
  // icon.
  for (const Case c : {Case{49, 0}, Case{120, 2}, Case{300, 6}}) {
    SCOPED_TRACE(c.coins);
    // A new game for each case keeps the "got_coin" count at one and the Wrapper empty at the
    // start.
    Booted b;
    ASSERT_TRUE(b.ok);
    b.roulette->ShowCanvas();
    b.game.StepSeconds(0.5f);
    const int before = Balance();
    // Runs the prize on its own, without a spin, up to its first wait. That is why the popup can
    // be checked before any frame is stepped.
    b.roulette->StartRoutine(b.roulette->GotCoins(c.coins));
    EXPECT_TRUE(Active(b.game, std::string(kScreen) + "/PopupResult/RewardCoin"));
    EXPECT_FALSE(Active(b.game, std::string(kScreen) + "/PopupResult/RewardCharacter"));
    EXPECT_EQ(Flyers(b.game), 0u) << "the icons leave a frame later";
    b.game.Step();
    EXPECT_EQ(Flyers(b.game), c.icons);
    EXPECT_EQ(Balance(), before + c.coins);
    EXPECT_EQ(Lines(b.game.Log(), "got_coin"), 1u);
    // The icons leave one after another, so the wait grows with their number: for 6 icons it is
    // 0.6 + 1.6 = 2.2 s.
    b.game.StepSeconds(0.1f * static_cast<float>(c.icons) + 1.6f);
    EXPECT_EQ(Flyers(b.game), 0u) << "every icon is gone when its flight ends";
  }
}

TEST(Roulette, WithEveryCharacterUnlockedTheSmallZoneShowsAndPaysItsCoins) {
  Booted b;
  ASSERT_TRUE(b.ok);
  // Must come before the visit opens, since opening it builds the markers from what is still
  // locked.
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", Catalogue());
  b.OpenAt(4);
  ASSERT_EQ(b.roulette->SmallZoneItems().size(), 2u);
  for (const auto& marker : b.roulette->SmallZoneItems()) {
    ASSERT_TRUE(marker);
    // A label is what tells the two kinds of marker apart: a coin marker has one with its amount,
    // a character marker has none.
    auto* label = marker->GetComponentInChildren<mb::Label>();
    ASSERT_NE(label, nullptr) << "a coin marker, not a character marker";
    EXPECT_EQ(label->text, std::to_string(kSmallCoins));
  }
  const int before = Balance();
  b.SpinToTheEnd();
  EXPECT_EQ(b.roulette->LastStopPoint(), 4);
  EXPECT_EQ(Balance(), before + kSmallCoins);
  // The list must stay as it was, with no character added a second time.
  EXPECT_EQ(Unlocked(), Catalogue());
  EXPECT_TRUE(Active(b.game, std::string(kScreen) + "/SpinButton")) << "after coins the player may spin again";
}

TEST(Roulette, ACharacterMarkerIsRebuiltOnEveryVisitWhileACharacterIsLocked) {
  Booted b;
  ASSERT_TRUE(b.ok);
  b.roulette->ShowCanvas();
  b.game.Step();
  // The id is kept rather than a pointer, because the marker is destroyed by the next visit and
  // the id can still be asked about afterwards.
  const mb::ObjectId first = b.roulette->SmallZoneItems()[0]->Id();
  EXPECT_EQ(b.roulette->SmallZoneItems()[0]->GetComponentInChildren<mb::Label>(), nullptr);
  b.roulette->ShowCanvas();
  // The old marker is looked up only after a frame has passed, by which time its removal has to be
  // complete.
  b.game.Step();
  EXPECT_FALSE(b.game.World().Objects().IsAlive(first));
  ASSERT_TRUE(b.roulette->SmallZoneItems()[0]);
  EXPECT_EQ(b.roulette->SmallZoneItems()[0]->GetTransform().Parent()->GetGameObject().Name(), "RouletteFace");
}

TEST(Roulette, DevelopmentBuildsWalkTheStopPointsInOrderAcrossVisitsAndARestart) {
  TempDir dir;
  std::vector<int> stops;
  {
    // The inner scope destroys the first game before the second one boots on the same directory,
    // as a real restart would. The directory itself is declared outside and outlives both.
    Booted b(dir.Str());
    ASSERT_TRUE(b.ok);
    b.game.World().App().developmentBuild = true;
    for (int visit = 0; visit < 2; ++visit) {
      b.roulette->ShowCanvas();
      for (int spin = 0; spin < 2; ++spin) {
        b.roulette->SpinRoulette();
        stops.push_back(b.roulette->LastStopPoint());
      }
    }
  }
  // Nothing but the saved data links the two games, so going on at 4 proves that the counter was
  // stored.
  Booted again(dir.Str());
  ASSERT_TRUE(again.ok);
  again.game.World().App().developmentBuild = true;
  again.roulette->ShowCanvas();
  for (int spin = 0; spin < 4; ++spin) {
    again.roulette->SpinRoulette();
    stops.push_back(again.roulette->LastStopPoint());
  }
  // Two visits of two spins give 0 to 3, and the four spins after the restart give 4, 5 and then 0
  // and 1, as the walk wraps after six points. A new visit does not restart it, although it resets
  // RouletteCount.
  EXPECT_EQ(stops, (std::vector<int>{0, 1, 2, 3, 4, 5, 0, 1}));
}

TEST(Roulette, ACharacterPrizeUnlocksTheSecondCharacterAndSelectTakesItIntoTheNextRun) {
  Booted b;
  ASSERT_TRUE(b.ok);
  const auto ids = Catalogue();
  // Three are needed: the one unlocked from the start, the second one given first, and at least
  // one more for the later prize.
  ASSERT_GE(ids.size(), 3u);
  b.OpenAt(5);
  b.roulette->SpinRoulette();
  // Just after the wheel has stopped, while all the stars of the burst are still in flight.
  b.game.StepSeconds(3.05f);
  EXPECT_EQ(Flyers(b.game), 20u) << "the star burst";
  b.game.StepSeconds(1.0f);
  EXPECT_EQ(Unlocked(), (std::vector<std::string>{ids[0], ids[1]})) << "the second character comes first";
  EXPECT_EQ(b.roulette->SelectedId(), ids[1]);
  EXPECT_TRUE(Active(b.game, std::string(kScreen) + "/PopupResult/RewardCharacter"));
  EXPECT_TRUE(Active(b.game, std::string(kScreen) + "/SelectButton"));
  // After a character the spin button gives way to the select button, whereas after coins it stays
  // for another spin.
  EXPECT_FALSE(Active(b.game, std::string(kScreen) + "/SpinButton"));
  EXPECT_TRUE(Active(b.game, std::string(kScreen) + "/BackButton"));

  // A second prize in another visit draws among the locked ones past the first two.
  b.OpenAt(4);
  b.SpinToTheEnd();
  const auto unlocked = Unlocked();
  ASSERT_EQ(unlocked.size(), 3u);
  EXPECT_NE(unlocked[2], ids[0]);
  EXPECT_NE(unlocked[2], ids[1]);
  const std::string won = unlocked[2];

  b.game.Click(b.game.ScreenPointOf(std::string(kScreen) + "/SelectButton"));
  b.game.StepFrames(2);
  EXPECT_FALSE(b.Shown());
  // The choice is saved as well as applied to the current stage, because the player of the next
  // level is built from the saved value.
  EXPECT_EQ(SaveData::GetString("CurrentCharacter", ""), won);
  mb::GameObject* player = mallowby::StageManager::Instance()->player.Get();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(HasDescendant(*player, won + "_Player")) << "the stage's blob changes at once";

  // The next level's player reads the stored character.
  const mb::ObjectId before = mallowby::StageManager::Instance()->Id();
  mallowby::PlayManager::Instance()->Loading();
  LevelManager::Instance()->LoadCurrentLevel();
  ASSERT_TRUE(b.game.StepUntil([&] { return b.game.State() == GameState::Menu; }));
  ASSERT_NE(mallowby::StageManager::Instance()->Id(), before) << "a new stage";
  b.game.Step();
  player = mallowby::StageManager::Instance()->player.Get();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(HasDescendant(*player, won + "_Player")) << Names(*player);
}

// The wheel can give every character of the catalogue, the last one added too: with only it locked,
// the character zone unlocks it rather than paying coins for want of its picture.
TEST(Roulette, TheLastCharacterOfTheCatalogueCanBeWon) {
  Booted b;
  ASSERT_TRUE(b.ok);
  std::vector<std::string> ids = Catalogue();
  const std::string last = ids.back();
  // Leaves exactly one character locked, so the draw has a single possible result and the test
  // needs no seed.
  ids.pop_back();
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", ids);
  const int before = Balance();
  b.OpenAt(4);
  b.SpinToTheEnd();
  b.game.StepSeconds(1.0f);
  ASSERT_EQ(Unlocked().size(), ids.size() + 1);
  EXPECT_EQ(Unlocked().back(), last);
  // Spinning into the small zone pays coins when there is no character to give, so an unchanged
  // balance rules out that path.
  EXPECT_EQ(Balance(), before) << "a character prize pays no coins";
  EXPECT_EQ(b.roulette->SelectedId(), last);
}

TEST(Roulette, NextFromLevelIndexThreeOpensTheRouletteOverTheNextHomeScreen) {
  TempDir remote;
  const std::string file = remote.Str() + "/remote.json";
  // Five scenes make level index 4 exist; with fewer, the step from 3 would wrap to 0, where no
  // roulette is due. The default frequency of 4 then makes index 4 the due one.
  std::ofstream(file) << R"({"scene_names": {"sceneNames": ["Level1", "Level2", "Level3", "Level1", "Level2"]}})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  Booted b({}, options);
  ASSERT_TRUE(b.ok);
  auto* lm = LevelManager::Instance();
  lm->LoadLevel(3);
  ASSERT_TRUE(b.game.StepUntil([&] { return b.game.State() == GameState::Menu; }));
  auto* success = b.game.World().FindByPath("SuccessPopup")->GetComponent<mallowby::UISuccessController>();
  // Counted beforehand, so that only the opening caused by Next is measured.
  const size_t shows = Lines(b.game.Log(), "show_roulette");
  success->Next();
  ASSERT_TRUE(b.game.StepUntil([&] { return b.game.State() == GameState::Menu; }));
  EXPECT_EQ(lm->CurrentLevel(), 4);
  // The screen has to outlast the loading of the level, as it is opened on the way and looked at
  // only once the home screen is back.
  EXPECT_TRUE(b.Shown()) << "the roulette stays over the home screen of the next level";
  EXPECT_EQ(Lines(b.game.Log(), "show_roulette"), shows + 1);
  b.game.StepSeconds(0.6f);
  b.game.Click(b.game.ScreenPointOf(std::string(kScreen) + "/BackButton"));
  b.game.StepFrames(2);
  EXPECT_FALSE(b.Shown()) << "the back button closes it";
  // A tap on the home screen starts a run, so the click on the button must not reach the screen
  // beneath it.
  EXPECT_EQ(b.game.State(), GameState::Menu) << "and starts no run";
}

}  // namespace
