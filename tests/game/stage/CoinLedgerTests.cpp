// The coin ledger: the run's reward from pickups and the goal's multiplier, and the stored balance.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/World.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::CoinManager;
using mallowby::SaveData;

// A ledger started in a world of its own, over a fresh save store holding `stored` coins.
class Ledger : public ::testing::Test {
 protected:
  // A negative `stored` leaves the key unwritten, as on a first start, while 0 does write it. The
  // value has to be stored before the frame is stepped, because the ledger reads its balance when
  // it starts.
  CoinManager& Start(int stored = -1) {
    if (stored >= 0) SaveData::SetInt("OwnedCoin", stored);
    auto* coins = game.World().CreateGameObject("CoinManager")->AddComponent<CoinManager>();
    game.Step();
    return *coins;
  }
  // A pickup touches two separate counts: `earnedCoin` is the run's total that the reward is
  // worked out from, and AddCoin credits the stored balance. Changing only one would put them out
  // of step.
  void PickUp(CoinManager& coins, int n) {
    for (int i = 0; i < n; ++i) {
      coins.earnedCoin += 1;
      coins.AddCoin(1);
    }
  }
  // The test framework builds a new fixture for each test, so no ledger or world carries over.
  mbtest::GameWorld game;
};

TEST_F(Ledger, ARunOfTwelveCoinsAtRateThreeIsWorthThirtySixAndTheAdvertDoublesItToSeventyTwo) {
  CoinManager& coins = Start(100);
  EXPECT_EQ(coins.OwnedCoin.Value(), 100) << "the stored balance is read at start";
  coins.StartGame();
  PickUp(coins, 12);
  EXPECT_EQ(coins.OwnedCoin.Value(), 112) << "pickups are credited at once";
  coins.bonusRate = 3;
  // Pickups are already in the balance, so only the surplus is credited: 12 * (3 - 1) = 24 takes
  // 112 to 136. GetTwiceCoin then adds the full reward of 36 again, giving 172.
  coins.GetBonus();
  EXPECT_EQ(coins.OwnedCoin.Value(), 136);
  EXPECT_EQ(coins.CalcBonusCoin(), 36);
  coins.GetTwiceCoin();
  EXPECT_EQ(coins.OwnedCoin.Value(), 172);
  EXPECT_EQ(SaveData::GetInt("OwnedCoin", 0), 172) << "every change reaches the store";
}

TEST_F(Ledger, TheRewardFollowsThePickupsAndTheLastBlockTouched) {
  struct Case {
    const char* name;
    int pickups;
    std::vector<int> rates;  // bonus blocks touched, in order
    int bonus, reward;       // GetBonus's credit and CalcBonusCoin
  };
  const Case cases[] = {
      {"no block touched: rate 1 adds nothing", 9, {}, 0, 9},
      {"no coins: nothing whatever the rate", 0, {5}, 0, 0},
      {"rate 5 then 2: the last one wins", 4, {5, 2}, 4, 8},
  };
  CoinManager& coins = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leftovers from an earlier run, worth 350 if kept. StartGame has to clear both: the count
    // shows in the zero below, the rate in the first case, where 9 coins are worth 9.
    coins.bonusRate = 7;
    coins.earnedCoin = 50;
    coins.StartGame();
    EXPECT_EQ(coins.CalcBonusCoin(), 0) << "the start of a run resets the reward";
    PickUp(coins, c.pickups);
    for (int rate : c.rates) coins.bonusRate = rate;
    // One ledger serves all cases and its balance keeps growing, so the credit is measured as a
    // difference. In the last case 4 coins at rate 2 add 4 and are worth 8.
    const int before = coins.OwnedCoin.Value();
    coins.GetBonus();
    EXPECT_EQ(coins.OwnedCoin.Value() - before, c.bonus);
    EXPECT_EQ(coins.CalcBonusCoin(), c.reward);
  }
}

TEST_F(Ledger, AFirstStartHasNoCoinsAndAnUnchangedBalanceWritesNothing) {
  CoinManager& coins = Start();
  EXPECT_EQ(coins.OwnedCoin.Value(), 0);
  // With the key removed, any write would bring it back, so its absence after assigning the same 0
  // shows that nothing was stored.
  SaveData::Remove("OwnedCoin");
  coins.OwnedCoin = 0;
  EXPECT_FALSE(SaveData::ContainsKey("OwnedCoin"));
  coins.priceSkip = 30;
  coins.Skip();
  EXPECT_EQ(SaveData::GetInt("OwnedCoin", 0), -30) << "a skip does not test the balance";
}

TEST_F(Ledger, ArithmeticWrapsAsThirtyTwoBitIntegers) {
  CoinManager& coins = Start(INT_MAX);
  coins.AddCoin(1);
  EXPECT_EQ(coins.OwnedCoin.Value(), INT_MIN);
  // 65536 * 65536 is 2 to the power 32, whose low 32 bits are all zero.
  coins.earnedCoin = 65536;
  coins.bonusRate = 65536;
  EXPECT_EQ(coins.CalcBonusCoin(), 0);
}

}  // namespace
