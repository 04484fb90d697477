// The one place the game shows advertisements through: four rewarded placements, each kept loaded,
// the paced interstitial and the banner, over the world's advertising client (World::Get<AdClient>()).
//
// Threads: the client may raise its events on a thread of its own. Those handlers only log and set
// the earned-reward flag where they run; everything that touches the manager's advertisements,
// screens, analytics or game state is handed to the main-thread queue (MainThreadEventExecutor) and
// runs in a later frame, in the order the events arrived. Handlers that fire after the manager is
// gone do nothing.
//
// Without a client (a world that provides none) requests are counted and logged, and nothing shows.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "game/base/Singleton.h"
#include "game/core/AdPlacements.h"
#include "game/economy/RewardReceiver.h"

namespace mallowby {

class AdClient;
class RewardedAd;
class InterstitialAd;
class BannerView;
struct AdError;
struct AdReward;
struct AdapterStatus;

enum class AdName { ExtraCoins = 0, GameOver = 1, EarnCoin = 2, Roulette = 3, Interstitial = 4, Banner = 5 };

// The placement's name ("EarnCoin"): what analytics receives as its identifier.
const char* AdNameText(AdName name);

// The unit ids: placement x platform, live and test. Build settings ("adUnits" of
// <assets>/settings/build.json, one key per field below).
struct AdUnitIds {
  std::string UnitIDRewardAndroidTest, UnitIDRewardiOSTest, UnitIDInterstitialAndroidTest,
      UnitIDInterstitialiOSTest, UnitIDBannerAndroidTest, UnitIDBanneriOSTest;
  std::string UnitIDRewardExtraCoinAndroid, UnitIDRewardExtraCoiniOS, UnitIDRewardGameOverAndroid,
      UnitIDRewardGameOveriOS, UnitIDRewardEarnCoinAndroid, UnitIDRewardEarnCoiniOS, UnitIDRewardRouletteAndroid,
      UnitIDRewardRouletteiOS, UnitIDInterstitialAndroid, UnitIDInterstitialiOS, UnitIDBannerAndroid,
      UnitIDBanneriOS;

  // The build settings of `assetDirectory`. A missing file or key: one log line, and that id stays
  // empty (the client then fails that placement's loads, which are only logged).
  static AdUnitIds Read(const std::string& assetDirectory);
  // The Android columns: the test column in a development build, else the live one;
  // "unexpected_platform" for a value outside the enumeration.
  std::string For(AdName name, bool developmentBuild) const;
};

class AdManager final : public Singleton<AdManager, AdPlacements> {
 public:
  AdManager();
  ~AdManager() override;

  // Shows the placement's advertisement if it has loaded, else starts loading a new one in its place
  // and shows nothing (the request is not remembered). The interstitial is paced by the remote
  // "interstitial_freq": a request passes while shows attempted / requests so far stays at or below
  // it (both counted from 1). Banner and other values show nothing; every value becomes the current
  // request, whose reward flag is cleared.
  void ShowAd(AdName name);
  void ShowInterstitial() override { ShowAd(AdName::Interstitial); }
  // Starts loading every rewarded placement with no loaded advertisement: GameOver, ExtraCoins,
  // EarnCoin, Roulette.
  void LoadRewardAd() override;
  // Once the first level is cleared: replaces the banner by a freshly loaded one. Otherwise nothing.
  void ShowBanner() override;
  // Hides the banner and destroys it; the field keeps the destroyed view until the next banner.
  void HideBanner();
  std::string GetAdUnitID(AdName name) const { return _unitIds.For(name, _isDebug); }
  // Requests so far, per placement (tests and the debug screen read them).
  int RequestCount(AdName name) const { return _requests[static_cast<int>(name)]; }

  // The screens register themselves here just before asking for their advertisement (the character
  // screen when it starts). A registration ends with the screen's object.
  void RegisterSuccessPopup(mb::Component& popup, RewardReceiver& receiver);
  void RegisterFailedPopup(mb::Component& popup, RewardReceiver& receiver);
  void RegisterCharacterSelect(mb::Component& screen, EarnCoinScreen& receiver);
  void RegisterRoulette(mb::Component& screen, RouletteScreen& receiver);
  // Whether the earn-coins placement has an advertisement ready: true from its load until a load of
  // it fails; showing it does not clear it.
  bool LoadedEarnCoinRewardAd() const { return _loadedEarnCoinRewardAd; }
  // What a rewarded advertisement that reported its reward and then closed grants, on the main
  // thread: the registered screen of the placement is paid (SuccessReward, or SpinRoulette for the
  // roulette) if it still exists. The closed work calls it; so may a test standing for that close.
  void GrantReward(AdName name);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 // The manager as its client's handlers and queued work reach it (AdManager.cpp).
  struct Link;

 private:
  struct Registered {
    mb::Ref<mb::Component> screen;  // ends with the screen's object
    RewardReceiver* receiver = nullptr;
  };

  void OnInitializationComplete(const std::string& adapter, const AdapterStatus& status);
  void LoadStep();
  std::shared_ptr<RewardedAd>& RewardedSlot(AdName name);
  std::shared_ptr<RewardedAd> CreateAndLoadRewardedAd(AdName name);
  void CreateAndLoadInterstitialAd();
  void CreateAndLoadBannerAd();
  bool FirstLevelCleared() const;
  void ReportAd(int kind, bool rewarded, AdName name);
  // The closed work, on the main thread.
  void RewardedAdClosed();
  // Main thread: whether `ad` is the current earn-coins advertisement.
  bool IsEarnCoinAd(const RewardedAd* ad) const { return ad && ad == _earnCoinRewardedAd.get(); }
  EarnCoinScreen* CharacterScreen() const;

  std::shared_ptr<RewardedAd> _gameOverRewardedAd, _extraCoinsRewardedAd, _earnCoinRewardedAd, _rouletteRewardedAd;
  std::shared_ptr<InterstitialAd> _interstitialAd;
  std::shared_ptr<BannerView> _bannerView;
  AdUnitIds _unitIds;
  Registered _uiFailedController;
  Registered _uiSuccessController;
  mb::Ref<mb::Component> _uiCharacterSelectScreen;
  EarnCoinScreen* _uiCharacterSelectController = nullptr;
  mb::Ref<mb::Component> _uiRouletteScreen;
  RouletteScreen* _uiRouletteController = nullptr;
  float _adShowCounter = 1;
  float _adRequestCounter = 1;
  bool _isDebug = false;
  bool _loadedEarnCoinRewardAd = false;
  // Set where the client reports the reward, read by the closed work on the main thread.
  std::atomic<bool> _rewarded{false};
  std::atomic<int> _currendAdName{static_cast<int>(AdName::ExtraCoins)};
  int _requests[6] = {};
  AdClient* _client = nullptr;
  // What the client's handlers reach the manager through; emptied when the manager goes.
  std::shared_ptr<Link> _link;
};

}  // namespace mallowby
