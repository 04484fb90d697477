// The coin balance (stored under "OwnedCoin" on every change) and the run's reward: coins picked up
// and the goal's multiplier. All arithmetic is 32-bit signed, as stored.
#pragma once

#include "engine/reactive/Reactive.h"
#include "game/core/Singleton.h"

namespace mallowby {

class CoinManager final : public Singleton<CoinManager> {
 public:
  mb::Observable<int> OwnedCoin{0};
  int earnedCoin = 0;  // picked up in this run, before the multiplier
  int bonusRate = 1;   // the rate of the last bonus block touched
  int _priceSkip = 0;  // scene-set

  int priceSkip() const { return _priceSkip; }
  void AddCoin(int value) { OwnedCoin = OwnedCoin.Value() + value; }
  void StartGame() {
    earnedCoin = 0;
    bonusRate = 1;
  }
  // Credits the multiplier's surplus once, at a goal.
  void GetBonus() { OwnedCoin = OwnedCoin.Value() + earnedCoin * bonusRate - earnedCoin; }
  void GetTwiceCoin() { OwnedCoin = OwnedCoin.Value() + earnedCoin * bonusRate; }
  int CalcBonusCoin() const { return earnedCoin * bonusRate; }
  void Skip() { OwnedCoin = OwnedCoin.Value() - _priceSkip; }

  void Start() override;
};

}  // namespace mallowby
