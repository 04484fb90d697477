// The game's own advertising network, for builds without a mobile ad SDK (desktop, browser, tests).
//
// TestAdClient is the client proper (AdClient): rewarded advertisements, an interstitial and a banner
// that load on the network's one worker thread after a latency, filled at a fill rate, and that raise
// every event from that thread, never from the caller's. In the pumped mode (builds without threads)
// there is no worker: Pump and AdvanceClock raise the events that are due, on the calling thread, and
// still never from inside the call that asked for them. A full-screen advertisement is handed to the
// screen that draws it as a TestAdShowing; the screen reports opening, the reward moment and the close
// as the player reaches them, and the client raises the matching events from its thread.
//
// TestAdNetwork is the component of the Manager scene that owns a client, provides it to its world
// from wake to destroy, draws the showing advertisement over every screen (the game's time stands
// still meanwhile) and the banner strip at the bottom of the screen.
//
// Shutdown drops the loads still pending and waits for an event being raised; nothing is raised after.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/Component.h"
#include "game/platform/AdClient.h"
#include "game/platform/BackgroundWork.h"

namespace mb {
class Canvas;
class GameObject;
class Label;
class Image;
template <class T>
class TypeBuilder;
}  // namespace mb

namespace mallowby {

struct TestAdSettings {
  double latencySeconds = 0.5;  // from a load request to its loaded or failed event
  double fillRate = 1;          // share of loads that succeed, 0..1
  uint32_t seed = 1;            // of the fill draws, so that a session replays alike
  // Latencies on a clock moved by AdvanceClock (the world's unscaled time) instead of real time, so that a
  // headless session replays frame for frame.
  bool manualClock = false;
  // A worker thread, or events raised by Pump / AdvanceClock on the caller's thread.
  WorkMode work = DefaultWorkMode();

  // "testAdLatency" and "testAdFill" of <assetDirectory>/settings/build.json; the defaults above for a
  // missing file or key, one log line for a value out of range.
  static TestAdSettings Read(const std::string& assetDirectory);
};

// Development overrides of the build settings (the runner's and the native game's command line),
// provided to a world before its Manager scene wakes: World::Provide<TestAdOverrides>.
struct TestAdOverrides {
  std::optional<double> latencySeconds;
  std::optional<double> fillRate;
  // Whether a full-screen advertisement closes by itself when it ends (headless and tests) or waits
  // for the player's close button (the native game).
  std::optional<bool> closesItself;
  // Whether latencies run on real time (the native game) or on the world's unscaled time (default).
  std::optional<bool> realTime;
};

enum class TestAdFormat { Rewarded, Interstitial };

// The error texts the client raises.
inline constexpr const char* kTestAdNoFill = "Test network: no fill";
inline constexpr const char* kTestAdNotLoaded = "Test network: the advertisement is not loaded";
inline constexpr const char* kTestAdNoScreen = "Test network: no screen to show the advertisement on";
inline constexpr const char* kTestAdAdapter = "TestNetwork";

// One showing of a full-screen advertisement. Open, EarnReward and Close each act once and in this
// order (EarnReward after Close does nothing); each posts its event to the network's thread. Any thread.
class TestAdShowing {
 public:
  struct Events {
    std::function<void()> opening, earnedReward, closed;
  };
  TestAdShowing(TestAdFormat format, Events events) : _format(format), _events(std::move(events)) {}
  TestAdFormat Format() const { return _format; }
  void Open();
  void EarnReward();
  void Close();
  bool Rewarded() const;
  bool Closed() const;

 private:
  TestAdFormat _format;
  Events _events;
  mutable std::mutex _mutex;
  bool _opened = false, _rewarded = false, _closed = false;
};

class TestAdClient final : public AdClient {
 public:
  explicit TestAdClient(const TestAdSettings& settings);
  ~TestAdClient() override;  // Shutdown
  TestAdClient(const TestAdClient&) = delete;
  TestAdClient& operator=(const TestAdClient&) = delete;

  void Initialize(std::function<void(const AdapterStatusMap&)> onComplete) override;
  std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& unitId) override;
  std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& unitId) override;
  std::shared_ptr<BannerView> CreateBannerView(const std::string& unitId, AdPosition position) override;

  // Who draws a full-screen advertisement: called on the thread that called Show, with the showing.
  // Without one, Show raises failed to show.
  using ShowHandler = std::function<void(std::shared_ptr<TestAdShowing>)>;
  void SetShowHandler(ShowHandler handler);

  // Apply to the loads requested from now on.
  void SetLatency(double seconds);
  void SetFillRate(double rate);
  double Latency() const;
  double FillRate() const;

  // Whether a banner has loaded and is neither hidden nor destroyed. Any thread.
  bool BannerShown() const;
  // The network's thread (events come from it); pumped, the thread that made the client.
  std::thread::id ThreadId() const;
  // With a manual clock: moves it to `seconds` and returns once every event due by then was raised.
  void AdvanceClock(double seconds);
  // Pumped: raises every event due by now (on the clock in use). Threads: does nothing. The component
  // pumps its client every frame.
  void Pump();
  // Drops pending loads and events, waits for the one being raised, joins the thread. Idempotent.
  void Shutdown();

  struct Shared;  // what the advertisements share with the client and outlive it with

 private:
  std::shared_ptr<Shared> _shared;
};

class TestAdNetwork final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<TestAdNetwork>& t);  // the scene-file fields

  TestAdNetwork();
  ~TestAdNetwork() override;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  TestAdClient* Client() { return _client.get(); }
  // Closes the showing advertisement now, as its close button would (nothing without one).
  void CloseAd();
  bool Showing() const { return _showing != nullptr; }
  // Unscaled seconds left on the showing advertisement's countdown.
  float Remaining() const { return _remaining; }
  mb::GameObject* AdScreen() const { return _adRoot; }
  mb::GameObject* BannerStrip() const { return _bannerRoot; }

 private:
  void BuildScreens();
  void Begin(std::shared_ptr<TestAdShowing> showing);
  void End();
  void ShowCountdown();

  float _countdownSeconds = 5;          // how long a full-screen advertisement plays
  float _interstitialClosableAfter = 2;  // when the interstitial's close button appears
  int _sortOrder = 100;                 // above every popup
  float _bannerHeight = 150;            // canvas units

  std::unique_ptr<TestAdClient> _client;
  bool _closesItself = true;
  std::mutex _pendingMutex;
  std::shared_ptr<TestAdShowing> _pending;  // handed over by Show, taken by the next Update
  std::shared_ptr<TestAdShowing> _showing;
  float _remaining = 0;
  float _elapsed = 0;
  float _savedTimeScale = 1;
  int _shownSeconds = -1;
  bool _bannerShown = false;
  mb::GameObject* _adRoot = nullptr;
  mb::GameObject* _bannerRoot = nullptr;
  mb::Canvas* _adCanvas = nullptr;
  mb::Canvas* _bannerCanvas = nullptr;
  mb::Label* _countdown = nullptr;
  mb::Label* _caption = nullptr;
  mb::GameObject* _closeButton = nullptr;
};

}  // namespace mallowby
