/*
 * Loads, shows and pays out the game's advertisements. Start hands the client an initialisation
 * handler; each adapter that reports ready queues a main-thread load of the rewarded placements,
 * the interstitial and, once the first level is cleared, the banner. ShowAd records the current
 * request, which the later opening, reward and close events read back to learn their placement. A
 * reward only raises a flag when it arrives; the queued close work then pays the registered screen
 * and loads a successor. Client events and queued work reach the manager through the shared link,
 * whose mutex keeps it alive while they run.
 */
#include "game/economy/AdManager.h"

#include <filesystem>
#include <mutex>
#include <sstream>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"
#include "game/core/Analytics.h"
#include "game/core/LevelManager.h"
#include "game/economy/MainThreadEventExecutor.h"
#include "game/persistence/RemoteSettings.h"
#include "game/platform/AdClient.h"

namespace mallowby {

// The manager as its client's handlers and its queued work see it: null once the manager is gone.
// Held by every handler and action, so it outlives the manager for as long as the client keeps them.
// Recursive: a handler's work may make the client raise another event on the same thread at once.
struct AdManager::Link {
  std::recursive_mutex mutex;
  // Written under the mutex except in the constructor, when nothing else holds the link yet.
  AdManager* owner = nullptr;
};

namespace {

// Runs `work` on the manager if it still lives.
template <class F>
void WithOwner(AdManager::Link& link, F&& work);

// The number's text as the log prints it ("10", "2.5").
std::string NumberText(double value) {
  // Default stream formatting keeps six significant digits and drops trailing zeros, so 1234567
  // prints as 1.23457e+06. Log use only.
  std::ostringstream out;
  out << value;
  return out.str();
}

// The stages of one advertisement as ReportAd takes them. The kind also picks the path: an offer
// is reported at once, the other two through the queue.
enum ReportKind { kOffer = 0, kStart = 1, kComplete = 2 };

}  // namespace

const char* AdNameText(AdName name) {
  switch (name) {
    case AdName::ExtraCoins: return "ExtraCoins";
    case AdName::GameOver: return "GameOver";
    case AdName::EarnCoin: return "EarnCoin";
    case AdName::Roulette: return "Roulette";
    case AdName::Interstitial: return "Interstitial";
    case AdName::Banner: return "Banner";
  }
  // Reached only by a number cast to AdName that matches no enumerator.
  return "Unknown";
}

// ---- unit ids

AdUnitIds AdUnitIds::Read(const std::string& assetDirectory) {
  AdUnitIds ids;
  const std::string file = (std::filesystem::path(assetDirectory) / "settings" / "build.json").string();
  mb::Settings build;
  mb::Settings units;
  std::string error;
  if (!build.LoadFile(file, error)) {
    mb::Log::Error("[AdManager] Build settings " + file + ": " + error + "; no advertisement unit ids");
    return ids;
  }
  // The "adUnits" object is loaded as settings of its own, so the keys below are read without a
  // prefix.
  if (!units.LoadText(build.GetJson("adUnits"), error)) {
    mb::Log::Error("[AdManager] No \"adUnits\" object in the build settings " + file + "; no advertisement unit ids");
    return ids;
  }
  std::string missing;
  // Reads one id and collects the keys that came back empty, separated by commas, so that several
  // gaps still make a single log line. A key present with an empty text counts as missing too.
  auto read = [&](const char* key, std::string& out) {
    out = units.GetString(key, "");
    if (out.empty()) missing += std::string(missing.empty() ? "" : ", ") + key;
  };
  read("UnitIDRewardAndroidTest", ids.UnitIDRewardAndroidTest);
  read("UnitIDRewardiOSTest", ids.UnitIDRewardiOSTest);
  read("UnitIDInterstitialAndroidTest", ids.UnitIDInterstitialAndroidTest);
  read("UnitIDInterstitialiOSTest", ids.UnitIDInterstitialiOSTest);
  read("UnitIDBannerAndroidTest", ids.UnitIDBannerAndroidTest);
  read("UnitIDBanneriOSTest", ids.UnitIDBanneriOSTest);
  read("UnitIDRewardExtraCoinAndroid", ids.UnitIDRewardExtraCoinAndroid);
  read("UnitIDRewardExtraCoiniOS", ids.UnitIDRewardExtraCoiniOS);
  read("UnitIDRewardGameOverAndroid", ids.UnitIDRewardGameOverAndroid);
  read("UnitIDRewardGameOveriOS", ids.UnitIDRewardGameOveriOS);
  read("UnitIDRewardEarnCoinAndroid", ids.UnitIDRewardEarnCoinAndroid);
  read("UnitIDRewardEarnCoiniOS", ids.UnitIDRewardEarnCoiniOS);
  read("UnitIDRewardRouletteAndroid", ids.UnitIDRewardRouletteAndroid);
  read("UnitIDRewardRouletteiOS", ids.UnitIDRewardRouletteiOS);
  read("UnitIDInterstitialAndroid", ids.UnitIDInterstitialAndroid);
  read("UnitIDInterstitialiOS", ids.UnitIDInterstitialiOS);
  read("UnitIDBannerAndroid", ids.UnitIDBannerAndroid);
  read("UnitIDBanneriOS", ids.UnitIDBanneriOS);
  if (!missing.empty())
    mb::Log::Error("[AdManager] Build settings " + file + " lack the unit ids " + missing +
                   "; those placements will not load");
  return ids;
}

std::string AdUnitIds::For(AdName name, bool developmentBuild) const {
  // The four rewarded placements share one test id; only the interstitial and the banner have
  // their own.
  if (developmentBuild) {
    if (name == AdName::Interstitial) return UnitIDInterstitialAndroidTest;
    if (name == AdName::Banner) return UnitIDBannerAndroidTest;
    return UnitIDRewardAndroidTest;
  }
  switch (name) {
    case AdName::ExtraCoins: return UnitIDRewardExtraCoinAndroid;
    case AdName::GameOver: return UnitIDRewardGameOverAndroid;
    case AdName::EarnCoin: return UnitIDRewardEarnCoinAndroid;
    case AdName::Roulette: return UnitIDRewardRouletteAndroid;
    case AdName::Interstitial: return UnitIDInterstitialAndroid;
    case AdName::Banner: return UnitIDBannerAndroid;
  }
  return "unexpected_platform";
}

namespace {
// Holds the link's mutex for the whole of `work`, not just for the test of the owner. OnDestroy
// and the destructor take the same mutex before clearing the owner, so they wait for work running
// on another thread, and work that comes later finds null and is skipped.
template <class F>
void WithOwner(AdManager::Link& link, F&& work) {
  std::lock_guard<std::recursive_mutex> guard(link.mutex);
  if (link.owner) work(*link.owner);
}
}  // namespace

// ---- life

AdManager::AdManager() : _link(std::make_shared<Link>()) { _link->owner = this; }

// Clears the owner again for a manager that goes without OnDestroy; after OnDestroy it changes
// nothing.
AdManager::~AdManager() {
  std::lock_guard<std::recursive_mutex> guard(_link->mutex);
  _link->owner = nullptr;
}

void AdManager::Awake() {
  Singleton::Awake();
  // The ids must be in place before Start, because the client may report a ready adapter as soon
  // as it is initialised and the loads that follow need them.
  _unitIds = AdUnitIds::Read(GetWorld().App().assetDirectory);
}

void AdManager::Start() {
  mb::World& world = GetWorld();
  // Set before the client is initialised: it selects the test or the live ids for every load.
  _isDebug = world.App().developmentBuild;
  // The queue's drain must exist before the client can post to it; posts made without one would
  // wait unrun.
  MainThreadEventExecutor::Initialize(world);
  _client = world.Get<AdClient>();
  // With _client null the creating methods return early, so ShowAd still counts, logs and reports
  // the offer but has nothing to show.
  if (!_client) {
    mb::Log::Warning("[AdManager] No advertising client in this world; advertisements are only counted");
    return;
  }
  std::shared_ptr<Link> link = _link;
  _client->Initialize([link](const AdapterStatusMap& statuses) {
    for (const auto& entry : statuses) {
      // The link is locked anew for each adapter, so the manager may go between two entries and
      // the rest are then skipped.
      WithOwner(*link, [&](AdManager& m) { m.OnInitializationComplete(entry.first, entry.second); });
    }
  });
}

void AdManager::OnDestroy() {
  {
    // The inner block releases the mutex before the base class tears down. From here on handlers
    // do nothing, even though the object itself may be freed later.
    std::lock_guard<std::recursive_mutex> guard(_link->mutex);
    _link->owner = nullptr;
  }
  Singleton::OnDestroy();
}

// ---- initialisation (any thread)

void AdManager::OnInitializationComplete(const std::string& adapter, const AdapterStatus& status) {
  // 0 means not ready and 1 ready; other values are ignored.
  if (status.initializationState == 0) {
    mb::Log::Info("Adapter: " + adapter + " not ready.");
  } else if (status.initializationState == 1) {
    mb::Log::Info("Adapter: " + adapter + " is initialized.");
    std::shared_ptr<Link> link = _link;
    // Queued once per ready adapter, so LoadStep can run several times. Rewarded and interstitial
    // advertisements that have loaded by then are kept.
    MainThreadEventExecutor::Execute([link] { WithOwner(*link, [](AdManager& m) { m.LoadStep(); }); });
  }
}

// Main thread.
void AdManager::LoadStep() {
  LoadRewardAd();
  if (!_interstitialAd || !_interstitialAd->IsLoaded()) CreateAndLoadInterstitialAd();
  if (FirstLevelCleared()) CreateAndLoadBannerAd();
}

bool AdManager::FirstLevelCleared() const {
  const LevelManager* levels = LevelManager::Instance();
  // The order of the tests matters: no level manager or an empty level list counts as not cleared,
  // and entry 0 is read only when it exists.
  return levels && !levels->DataList().empty() && levels->DataList()[0].isCleared;
}

// ---- loading (main thread)

std::shared_ptr<RewardedAd>& AdManager::RewardedSlot(AdName name) {
  // Returns the field itself so that callers can replace the advertisement in it. The default
  // serves Roulette; callers pass rewarded placements only.
  switch (name) {
    case AdName::GameOver: return _gameOverRewardedAd;
    case AdName::ExtraCoins: return _extraCoinsRewardedAd;
    case AdName::EarnCoin: return _earnCoinRewardedAd;
    default: return _rouletteRewardedAd;
  }
}

void AdManager::LoadRewardAd() {
  mb::Log::Info("[AdManager] Load the rewarded advertisements");
  for (AdName name : {AdName::GameOver, AdName::ExtraCoins, AdName::EarnCoin, AdName::Roulette}) {
    std::shared_ptr<RewardedAd>& slot = RewardedSlot(name);
    // An advertisement that is still loading also reports not loaded, so it is replaced here and
    // its late events no longer match the slot.
    if (!slot || !slot->IsLoaded()) slot = CreateAndLoadRewardedAd(name);
  }
}

std::shared_ptr<RewardedAd> AdManager::CreateAndLoadRewardedAd(AdName name) {
  if (!_client) return nullptr;
  // The caller stores the result in the slot only after this method returns. That is early enough
  // even if Load raises its event at once, because the handlers compare against the slot in queued
  // work, which runs later on this same thread.
  std::shared_ptr<RewardedAd> ad = _client->CreateRewardedAd(GetAdUnitID(name));
  if (!ad) return nullptr;
  const std::shared_ptr<Link> link = _link;
  // The sender's identity for the queued work: a weak handle, so an abandoned advertisement freed
  // meanwhile never passes for its successor.
  const std::weak_ptr<RewardedAd> self = ad;
  RewardedAd::Handlers h;
  h.loaded = [link, self](RewardedAd&) {
    mb::Log::Info("HandleRewardedAdLoaded");
    MainThreadEventExecutor::Execute([link, self] {
      WithOwner(*link, [&](AdManager& m) {
        // Only the earn-coins advertisement passes, and only while it is still the one in its
        // slot. For a freed one lock() gives null, which IsEarnCoinAd refuses; the other
        // placements' loads end here as well.
        if (!m.IsEarnCoinAd(self.lock().get())) return;
        m._loadedEarnCoinRewardAd = true;
        if (EarnCoinScreen* screen = m.CharacterScreen()) screen->SuccessLoadAd();
      });
    });
  };
  h.failedToLoad = [link, self](RewardedAd&, const AdError&) {
    mb::Log::Info("HandleRewardedAdFailedToLoad");
    MainThreadEventExecutor::Execute([link, self] {
      WithOwner(*link, [&](AdManager& m) {
        if (!m.IsEarnCoinAd(self.lock().get())) return;
        // A failure of a replaced advertisement never gets this far, so it cannot clear the flag
        // its successor has set.
        m._loadedEarnCoinRewardAd = false;
        if (EarnCoinScreen* screen = m.CharacterScreen()) screen->FailLoadAd();
      });
    });
  };
  h.opening = [link](RewardedAd&) {
    WithOwner(*link, [](AdManager& m) {
      // The placement is read while the event is raised and travels by value with the queued
      // report, so a later ShowAd cannot rename it.
      m.ReportAd(kStart, true, static_cast<AdName>(m._currendAdName.load()));
      mb::Log::Info("HandleRewardedAdOpening");
    });
  };
  h.failedToShow = [](RewardedAd&, const AdError& error) {
    mb::Log::Info("HandleRewardedAdFailedToShow event received with message: " + error.message);
  };
  h.userEarnedReward = [link](RewardedAd&, const AdReward& reward) {
    WithOwner(*link, [&](AdManager& m) {
      m.ReportAd(kComplete, true, static_cast<AdName>(m._currendAdName.load()));
      mb::Log::Info("HandleRewardedAdRewarded event received for " + NumberText(reward.amount) + " " + reward.type);
      // Atomic because the client's thread may write it while the main thread reads it. Nothing is
      // paid yet: RewardedAdClosed tests the flag once the advertisement has closed.
      m._rewarded = true;
    });
  };
  h.closed = [link](RewardedAd& sender) {
    mb::Log::Info("HandleRewardedAdClosed: " + sender.Text());
    // Queued rather than run here, since the work replaces the slot and could otherwise free the
    // advertisement in the middle of its own callback.
    MainThreadEventExecutor::Execute([link] { WithOwner(*link, [](AdManager& m) { m.RewardedAdClosed(); }); });
  };
  // Handlers go in before Load, so that an event raised during Load is not missed.
  ad->SetHandlers(std::move(h));
  ad->Load(AdRequest{});
  return ad;
}

namespace {
// The interstitial's and the banner's shared handlers.
AdViewHandlers ViewHandlers(const std::shared_ptr<AdManager::Link>& link,
                            void (*opened)(AdManager&), void (*closed)(AdManager&)) {
  // `opened` runs on the thread that raises the event and must leave main-thread objects alone;
  // `closed` runs later from the main-thread queue. Both are plain function pointers, so the
  // lambdas passed in cannot capture and receive the manager as their argument.
  AdViewHandlers h;
  h.loaded = [] { mb::Log::Info("HandleAdLoaded event received"); };
  h.failedToLoad = [](const AdError& error) {
    mb::Log::Info("HandleFailedToReceiveAd event received with message: " + error.message);
  };
  h.opening = [link, opened] {
    WithOwner(*link, opened);
    mb::Log::Info("HandleAdOpened event received");
  };
  h.closed = [link, closed] {
    mb::Log::Info("HandleAdClosed event received");
    MainThreadEventExecutor::Execute([link, closed] { WithOwner(*link, closed); });
  };
  return h;
}
}  // namespace

void AdManager::CreateAndLoadInterstitialAd() {
  if (!_client) return;
  // Assigning drops the manager's hold on the previous interstitial. If the client creates none,
  // the field becomes null and the next request tries again.
  _interstitialAd = _client->CreateInterstitialAd(
      _isDebug ? _unitIds.UnitIDInterstitialAndroidTest : _unitIds.UnitIDInterstitialAndroid);
  if (!_interstitialAd) return;
  _interstitialAd->SetHandlers(ViewHandlers(
      _link, [](AdManager& m) { m.ReportAd(kStart, true, static_cast<AdName>(m._currendAdName.load())); },
      [](AdManager& m) { m.CreateAndLoadInterstitialAd(); }));
  _interstitialAd->Load(AdRequest{});
}

void AdManager::CreateAndLoadBannerAd() {
  if (!_client) return;
  _bannerView = _client->CreateBannerView(_isDebug ? _unitIds.UnitIDBannerAndroidTest : _unitIds.UnitIDBannerAndroid,
                                          AdPosition::Bottom);
  if (!_bannerView) return;
  _bannerView->SetHandlers(ViewHandlers(
      _link, [](AdManager& m) { m.ReportAd(kStart, true, static_cast<AdName>(m._currendAdName.load())); },
      [](AdManager& m) { m.CreateAndLoadInterstitialAd(); }));
  _bannerView->Load(AdRequest{});
}

// Analytics is a scene object of the main thread: reports of events raised elsewhere are queued, so
// they reach it in the order the events came.
void AdManager::ReportAd(int kind, bool rewarded, AdName name) {
  std::shared_ptr<Link> link = _link;
  // Captures everything by value, since it may run frames later. Analytics is looked up only when
  // it runs; if there is none by then, the report is dropped.
  auto report = [link, kind, rewarded, name] {
    WithOwner(*link, [&](AdManager& m) {
      Analytics* analytics = m.GetWorld().Get<Analytics>();
      if (!analytics) return;
      const std::string id = AdNameText(name);
      if (kind == kOffer) analytics->AdOffer(rewarded, id);
      else if (kind == kStart) analytics->AdStart(rewarded, id);
      else analytics->AdComplete(rewarded, id);
    });
  };
  // Running the offer at once also keeps it ahead of the start: even if Show raises its opening
  // event immediately, that report has to wait in the queue.
  if (kind == kOffer) report();  // ShowAd: already on the main thread
  else MainThreadEventExecutor::Execute(std::move(report));
}

// ---- requests (main thread)

void AdManager::ShowAd(AdName name) {
  const int i = static_cast<int>(name);
  // _requests has one entry per AdName, six in all; a value outside the enumeration is not
  // counted.
  if (i >= 0 && i < 6) ++_requests[i];
  mb::Log::Info(std::string("[AdManager] ShowAd ") + AdNameText(name));
  switch (name) {
    case AdName::ExtraCoins:
    case AdName::GameOver:
    case AdName::EarnCoin:
    case AdName::Roulette: {
      ReportAd(kOffer, true, name);
      std::shared_ptr<RewardedAd>& slot = RewardedSlot(name);
      // The current request before Show: a client may open the advertisement at once.
      _rewarded = false;
      _currendAdName = i;
      // A shown advertisement stays in its slot until its close work puts a new one there.
      if (slot && slot->IsLoaded()) slot->Show();
      else slot = CreateAndLoadRewardedAd(name);
      return;
    }
    case AdName::Interstitial: {
      ReportAd(kOffer, false, name);
      _rewarded = false;
      _currendAdName = i;
      const float frequency = RemoteSettings::Client().GetFloat("interstitial_freq", 1.0f);
      // With a frequency of 0.5 the first request gives 1/1 = 1 and is held back, the second 1/2 =
      // 0.5 and passes, the third 2/3 and is held back, the fourth 2/4 and passes: every second
      // one. At the default of 1 all pass, since the show count never exceeds the request count;
      // at 0 none does.
      if (!(_adShowCounter / _adRequestCounter > frequency)) {
        // Counts the attempt, even when nothing has loaded and the request only starts a load.
        _adShowCounter += 1;
        if (_interstitialAd && _interstitialAd->IsLoaded()) _interstitialAd->Show();
        else CreateAndLoadInterstitialAd();
      }
      // Raised after the test and for held-back requests too; this is what lowers the ratio until
      // one passes again.
      _adRequestCounter += 1;
      return;
    }
    default:
      break;
  }
  _rewarded = false;
  _currendAdName = i;
}

void AdManager::ShowBanner() {
  // Counted before the level test, so requests refused by it are included. Unlike ShowAd, this
  // leaves the current request and its reward flag alone.
  ++_requests[static_cast<int>(AdName::Banner)];
  mb::Log::Info("[AdManager] ShowBanner");
  if (!FirstLevelCleared()) return;
  // The old view must be taken down first: creating the next one overwrites the manager's only
  // pointer to it.
  if (_bannerView) HideBanner();
  CreateAndLoadBannerAd();
}

void AdManager::HideBanner() {
  if (!_bannerView) return;
  _bannerView->Hide();
  _bannerView->Destroy();
}

// ---- rewards (main thread)

void AdManager::RewardedAdClosed() {
  // The placement comes from the current request, which ShowAd sets before calling Show.
  const auto name = static_cast<AdName>(_currendAdName.load());
  switch (name) {
    case AdName::GameOver:
    case AdName::ExtraCoins:
    case AdName::EarnCoin:
    case AdName::Roulette:
      // Closed without a reward, the placement is only reloaded. The flag is not reset here; the
      // next ShowAd clears it.
      if (_rewarded) GrantReward(name);
      RewardedSlot(name) = CreateAndLoadRewardedAd(name);
      break;
    default:
      break;
  }
}

EarnCoinScreen* AdManager::CharacterScreen() const {
  // The raw pointer is handed out only while the reference still finds the screen's object, so
  // callers need no more than a null test.
  return _uiCharacterSelectScreen ? _uiCharacterSelectController : nullptr;
}

void AdManager::RegisterSuccessPopup(mb::Component& popup, RewardReceiver& receiver) {
  // Replaces any earlier registration; the reference tells later whether `receiver` may still be
  // used.
  _uiSuccessController = {mb::Ref<mb::Component>(&popup), &receiver};
}

void AdManager::RegisterFailedPopup(mb::Component& popup, RewardReceiver& receiver) {
  _uiFailedController = {mb::Ref<mb::Component>(&popup), &receiver};
}

void AdManager::RegisterCharacterSelect(mb::Component& screen, EarnCoinScreen& receiver) {
  // Reference and receiver belong together and are set as a pair, because the reference guards the
  // use of the raw pointer.
  _uiCharacterSelectScreen = mb::Ref<mb::Component>(&screen);
  _uiCharacterSelectController = &receiver;
}

void AdManager::RegisterRoulette(mb::Component& screen, RouletteScreen& receiver) {
  _uiRouletteScreen = mb::Ref<mb::Component>(&screen);
  _uiRouletteController = &receiver;
}

void AdManager::GrantReward(AdName name) {
  bool paid = false;
  switch (name) {
    case AdName::ExtraCoins:
    case AdName::GameOver: {
      // Extra coins are offered by the success popup and game over by the failed one, so each
      // placement pays its own popup. The reward flag is not tested here; that is the caller's
      // part.
      const Registered& target = name == AdName::ExtraCoins ? _uiSuccessController : _uiFailedController;
      if (target.screen) {
        target.receiver->SuccessReward();
        paid = true;
      }
      break;
    }
    case AdName::EarnCoin:
      if (EarnCoinScreen* screen = CharacterScreen()) {
        screen->SuccessReward();
        paid = true;
      }
      break;
    case AdName::Roulette:
      if (_uiRouletteScreen && _uiRouletteController) {
        _uiRouletteController->SpinRoulette();
        paid = true;
      }
      break;
    default:
      // Interstitial, banner and unknown values grant nothing, and return before the warning
      // below.
      return;
  }
  // The screen went away before the close work ran, or never registered. The reward is not kept
  // for later.
  if (!paid) mb::Log::Warning(std::string("[AdManager] Reward of ") + AdNameText(name) + " with no screen to pay");
}

}  // namespace mallowby
