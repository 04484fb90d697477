// A screen that asked for a rewarded advertisement and is paid when it granted its reward: the
// success popup (double coins) and the failed popup (continue). The ad manager calls SuccessReward
// on the main thread, only after the advertisement reported its reward, and only on the screen that
// registered itself just before asking.
#pragma once

namespace mallowby {

class RewardReceiver {
 public:
  virtual void SuccessReward() = 0;

 protected:
  ~RewardReceiver() = default;
};

// The character screen: paid by the earn-coins advertisement and told when it has loaded or failed.
class EarnCoinScreen : public RewardReceiver {
 public:
  virtual void SuccessLoadAd() = 0;
  virtual void FailLoadAd() = 0;

 protected:
  ~EarnCoinScreen() = default;
};

// The roulette: its spin is the reward of its advertisement.
class RouletteScreen {
 public:
  virtual void SpinRoulette() = 0;

 protected:
  ~RouletteScreen() = default;
};

}  // namespace mallowby
