// The coin balance (stored under "OwnedCoin" on every change) and the run's reward: coins picked up
// and the goal's multiplier. A pickup credits its coin at once, so the end of a run only adds the
// multiplier's surplus. All arithmetic wraps as 32-bit signed integers do, as stored.
#pragma once

#include "engine/reactive/Reactive.h"
#include "game/base/Singleton.h"
#include "game/core/CoinLedger.h"

namespace mallowby {

class CoinManager final : public Singleton<CoinManager, CoinLedger> {
 public:
  static void Describe(mb::TypeBuilder<CoinManager>& t);  // the scene-file fields

  mb::Observable<int> OwnedCoin{0};
  int earnedCoin = 0;  // picked up in this run, before the multiplier
  int bonusRate = 1;   // the rate of the last bonus block touched
  int priceSkip = 0;   // scene-set
  void AddCoin(int value);
  // The reset at the start of every run.
  void StartGame() override;
  // Credits the multiplier's surplus (earned x rate - earned); once, at a goal, never on a failed run.
  void GetBonus() override;
  // Credits the whole reward of the run a second time (the success popup's rewarded advertisement).
  void GetTwiceCoin();
  // The run's reward: coins picked up times the multiplier.
  int CalcBonusCoin() const override;
  int BonusRate() const override { return bonusRate; }
  int Balance() const override { return OwnedCoin.Value(); }
  // Subtracts the skip price without testing the balance.
  void Skip();

  // Two's-complement 32-bit sums and products, free of overflow in the language's sense.
  static int WrapAdd(int a, int b);
  static int WrapMul(int a, int b);

  void Start() override;
};

}  // namespace mallowby
