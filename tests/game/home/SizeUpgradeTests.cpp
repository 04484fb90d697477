// The home screen's size upgrade and character button, on the booted game, tapped as a player taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "game/ui/UIStartController.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::CoinManager;
using mallowby::GameState;
using mallowby::SaveData;
using mallowby::UIStartController;
using mbtest::GameWorld;

// Checks the price rule by itself, then buys sizes, times the home screen and lights the badge in
// a booted game. A tap goes through the real button, and its effect is read from the coin balance,
// the stored "PlayerScale", the live size and the button's two texts. What a test writes to the
// save before booting sets the starting state; what it writes afterwards tests how the running
// screen reacts.
const std::string kCoin = "<sprite=\"IconCoin\" index=0>";

// A missing object or label gives a text that names the path, so the comparison fails with a
// readable message instead of a crash.
std::string TextOf(GameWorld& game, const char* path) {
  mb::GameObject* g = game.World().FindByPath(path);
  auto* label = g ? g->GetComponent<mb::Label>() : nullptr;
  return label ? label->text : "<no label at " + std::string(path) + ">";
}
std::string LevelText(GameWorld& game) { return TextOf(game, "HomeScreen/SizeUpButton/Level"); }
// Reads as kCoin followed by the number, or as plain "Max" at the top size.
std::string PriceText(GameWorld& game) { return TextOf(game, "HomeScreen/SizeUpButton/Price/Cost"); }

void TapSizeUp(GameWorld& game) { game.Click(game.ScreenPointOf("HomeScreen/SizeUpButton")); }

int Balance() { return CoinManager::Instance()->OwnedCoin.Value(); }
// Changes the live balance, so the game must be booted first; a test that needs coins from the
// start stores "OwnedCoin" instead.
void SetBalance(int coins) { CoinManager::Instance()->OwnedCoin = coins; }

UIStartController& Home(GameWorld& game) {
  return *game.World().FindByPath("HomeScreen")->GetComponent<UIStartController>();
}
// Hiding only switches the canvas off, so the object is still found by its path while hidden.
bool HomeShown(GameWorld& game) { return game.World().FindByPath("HomeScreen")->GetComponent<mb::Canvas>()->Enabled(); }
bool BadgeLit(GameWorld& game) {
  return game.World().FindByPath("HomeScreen/CharacterButton/Badge")->GetComponent<mb::Image>()->Enabled();
}

TEST(SizeUpgrade, EachLevelCostsTwiceTheOneBeforeAndPowersBeyondAnIntCostNothing) {
  // The price is 500 times 2^(level - 1): level 4 costs 500 * 8 = 4000.
  const int prices[] = {500, 1000, 2000, 4000, 8000, 16000, 32000, 64000, 128000};
  int sum = 0;
  for (int level = 1; level <= 9; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(UIStartController::SizeLevelCostOf(level), prices[level - 1]);
    sum += UIStartController::SizeLevelCostOf(level);
  }
  // 500 * (2^9 - 1) = 500 * 511, the cost of going from level 1 to level 10.
  EXPECT_EQ(sum, 255500);
  // 2^-1 = 0.5 rounds to the even 0; 2^31 and beyond do not fit an int; 2^128 is infinite.
  for (int level : {0, -5, 32, 40, 129, 100000}) {
    SCOPED_TRACE(level);
    // The exponent is the level less one, so 0 stands for 2^-1, 32 for 2^31 and 129 for 2^128; -5
    // gives 2^-6, which rounds to 0 as well.
    EXPECT_EQ(UIStartController::SizeLevelCostOf(level), 0);
  }
}

TEST(SizeUpgrade, AFirstStartShowsLevelOneAndItsPrice) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_EQ(LevelText(game), "1");
  EXPECT_EQ(PriceText(game), kCoin + "500");
  EXPECT_EQ(Home(game).SizeLevelCost(), 500);
}

TEST(SizeUpgrade, ATapBuysALevelOnlyWhenTheBalanceCoversItsPrice) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = mallowby::PlayManager::Instance();
  ASSERT_EQ(pm->CurrentSize.Value(), 1.0f);

  // One coin short: balance, save, size and texts must all stay as they were.
  SetBalance(499);
  TapSizeUp(game);
  EXPECT_EQ(Balance(), 499);
  EXPECT_FALSE(SaveData::ContainsKey("PlayerScale"));
  EXPECT_EQ(pm->CurrentSize.Value(), 1.0f);
  EXPECT_EQ(LevelText(game), "1");
  EXPECT_EQ(PriceText(game), kCoin + "500");

  // Exactly the price is enough, and the balance may end at 0.
  SetBalance(500);
  TapSizeUp(game);
  EXPECT_EQ(Balance(), 0);
  EXPECT_EQ(SaveData::GetInt("PlayerScale", 0), 2);
  EXPECT_EQ(pm->CurrentSize.Value(), 2.0f) << "the blob on the stage grows at once";
  EXPECT_EQ(LevelText(game), "2");
  EXPECT_EQ(PriceText(game), kCoin + "1000");
  // The cost logged is that of the next level, 1000, and not the 500 just paid.
  EXPECT_EQ(game.Log().CountContaining("remove_ad player_size=2 cost=1000"), 1u);
  EXPECT_EQ(game.State(), GameState::Menu) << "a tap on the button starts no run";
}

TEST(SizeUpgrade, BuyingEveryLevelSpendsTheWholeSumAndTheMaximumBuysNothing) {
  GameWorld game;
  SaveData::SetInt("OwnedCoin", 255500);
  ASSERT_TRUE(game.BootToMenu());
  // Nine taps lead from level 1 to level 10. The balance is the exact sum, so a price too high
  // would leave a later tap refused and one too low would leave coins over.
  for (int tap = 0; tap < 9; ++tap) TapSizeUp(game);
  EXPECT_EQ(Balance(), 0);
  EXPECT_EQ(SaveData::GetInt("PlayerScale", 0), 10);
  EXPECT_EQ(mallowby::PlayManager::Instance()->CurrentSize.Value(), 10.0f);
  EXPECT_EQ(LevelText(game), "10");
  EXPECT_EQ(PriceText(game), "Max");

  // With more coins than any level costs, only the maximum can be what refuses the tap.
  SetBalance(1000000);
  TapSizeUp(game);
  EXPECT_EQ(Balance(), 1000000);
  EXPECT_EQ(SaveData::GetInt("PlayerScale", 0), 10);
  EXPECT_EQ(PriceText(game), "Max");
}

TEST(SizeUpgrade, AStoredMaximumReadsMaxFromTheStart) {
  GameWorld game;
  SaveData::SetInt("PlayerScale", 10);
  SaveData::SetInt("OwnedCoin", 1000000);
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_EQ(LevelText(game), "10");
  EXPECT_EQ(PriceText(game), "Max");
  TapSizeUp(game);
  EXPECT_EQ(Balance(), 1000000);
}

TEST(HomeScreen, ShowsAQuarterSecondAfterItIsAskedUnlessHiddenMeanwhile) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  UIStartController& home = Home(game);
  ASSERT_TRUE(HomeShown(game));

  home.HideCanvas();
  EXPECT_FALSE(HomeShown(game)) << "hidden at once";
  home.ShowCanvas();
  // 0.2 s falls short of the quarter second and the further 0.1 s passes it, so the two checks
  // enclose the delay.
  game.StepSeconds(0.2f);
  EXPECT_FALSE(HomeShown(game));
  game.StepSeconds(0.1f);
  EXPECT_TRUE(HomeShown(game));

  home.HideCanvas();
  home.ShowCanvas();
  // The second hide comes while the show is still pending; the full second after it is well past
  // the time the screen would have appeared.
  game.StepSeconds(0.15f);
  home.HideCanvas();
  game.StepSeconds(1);
  EXPECT_FALSE(HomeShown(game)) << "the hide cancelled the pending show";
}

TEST(HomeScreen, TheBadgeLightsAtTheUnlockPriceWhileSomeCharacterIsLocked) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  const std::vector<std::string> ids = mallowby::ResourceManager::Instance()->ids;
  // At least two, so that the list without its last id, used further down, is not empty.
  ASSERT_GT(ids.size(), 1u);

  struct Step {
    int price;  // stored "CostRadomOpen"; 0: not stored
    int balance;
    bool lit;
  };
  // Without a stored price the limit is 500; a stored one replaces it. Each pair tries one coin
  // below the limit and the limit itself. The order matters, since a stored price stays for all
  // that follows.
  const Step withOneUnlocked[] = {{0, 499, false}, {0, 500, true}, {2000, 1999, false}, {2000, 2000, true}};
  for (const Step& s : withOneUnlocked) {
    SCOPED_TRACE(std::to_string(s.price) + " / " + std::to_string(s.balance));
    if (s.price) SaveData::SetInt("CostRadomOpen", s.price);
    SetBalance(s.balance);
    EXPECT_EQ(BadgeLit(game), s.lit);
  }

  SaveData::Savedatabase().SetStringList("ActivatedCharacters", ids);
  SetBalance(1000000);
  EXPECT_FALSE(BadgeLit(game)) << "nothing left to unlock";
  // Leaves out the last id, so one character is locked again and the badge has a reason to light.
  SaveData::Savedatabase().SetStringList("ActivatedCharacters", {ids.begin(), ids.end() - 1});
  // As above, the balance is set after the list is written, so the badge is read with both in
  // place.
  SetBalance(999999);
  EXPECT_TRUE(BadgeLit(game));
}

TEST(HomeScreen, TheCharacterButtonOpensTheCharacterScreen) {
  GameWorld game;
  ASSERT_TRUE(game.BootToMenu());
  game.Click(game.ScreenPointOf("HomeScreen/CharacterButton"));
  // The screen is a game state of its own, reached without any step beyond the click.
  EXPECT_EQ(game.State(), GameState::CharacterSelect);
}

}  // namespace
