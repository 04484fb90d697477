// The advertisement requests of the play state machine and the stage. Implemented by the economy's
// advertisement manager, which provides it to its world while it lives.
#pragma once

namespace mallowby {

class AdPlacements {
 public:
  // The end-of-run interstitial; the caller has already applied the pacing rule.
  virtual void ShowInterstitial() = 0;
  // Loads the rewarded advertisements, at the start of every run.
  virtual void LoadRewardAd() = 0;
  virtual void ShowBanner() = 0;

 protected:
  ~AdPlacements() = default;
};

}  // namespace mallowby
