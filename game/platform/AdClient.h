// The advertising client as the ad manager uses it: initialisation with the status of each network
// adapter, rewarded advertisements, an interstitial and a banner. A client may raise every event on
// a thread of its own; a handler receives the advertisement that raised it as its sender. Handlers are
// set before the first Load and not changed afterwards. Implemented by the built-in test network; a
// world reaches its client with World::Get<AdClient>().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace mallowby {

struct AdapterStatus {
  int initializationState = 0;  // 0 not ready, 1 ready
};
// In the client's order.
using AdapterStatusMap = std::vector<std::pair<std::string, AdapterStatus>>;

struct AdError {
  std::string message;
};

struct AdReward {
  std::string type;
  double amount = 0;
};

// An empty request: the network's defaults.
struct AdRequest {};

class RewardedAd {
 public:
  struct Handlers {
    std::function<void(RewardedAd& sender)> loaded;
    std::function<void(RewardedAd& sender, const AdError& error)> failedToLoad;
    std::function<void(RewardedAd& sender)> opening;
    std::function<void(RewardedAd& sender, const AdError& error)> failedToShow;
    std::function<void(RewardedAd& sender, const AdReward& reward)> userEarnedReward;
    std::function<void(RewardedAd& sender)> closed;
  };
  virtual ~RewardedAd() = default;
  virtual void SetHandlers(Handlers handlers) = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  // The advertisement's text form, for log lines.
  virtual std::string Text() const = 0;
};

// The interstitial and the banner share these four events.
struct AdViewHandlers {
  std::function<void()> loaded;
  std::function<void(const AdError& error)> failedToLoad;
  std::function<void()> opening;
  std::function<void()> closed;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void SetHandlers(AdViewHandlers handlers) = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

enum class AdPosition { Bottom };

// Shown by the client as soon as it has loaded.
class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void SetHandlers(AdViewHandlers handlers) = 0;
  virtual void Load(const AdRequest& request) = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

class AdClient {
 public:
  virtual ~AdClient() = default;
  // `onComplete` is called once, on any thread, with every adapter's status.
  virtual void Initialize(std::function<void(const AdapterStatusMap&)> onComplete) = 0;
  virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) = 0;
  virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& unitId) = 0;
  // The standard banner size.
  virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdPosition position) = 0;
};

}  // namespace mallowby
