// The coin ledger as the end of a run and the level records use it. Implemented by the economy's
// coin manager, which provides it to its world while it lives.
#pragma once

namespace mallowby {

class CoinLedger {
 public:
  // The reset at the start of every run.
  virtual void StartGame() = 0;
  // Credits the goal multiplier's surplus; once, at a goal.
  virtual void GetBonus() = 0;
  // The run's reward: coins picked up times the multiplier.
  virtual int CalcBonusCoin() const = 0;
  // The multiplier of the last bonus block touched (1 before any).
  virtual int BonusRate() const = 0;
  virtual int Balance() const = 0;

 protected:
  ~CoinLedger() = default;
};

}  // namespace mallowby
