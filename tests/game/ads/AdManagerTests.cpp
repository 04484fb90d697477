// The ad manager over a scripted advertising client: the test raises the client's events (from other
// threads where it matters) and steps frames, as a device's client and the engine would.
#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/Analytics.h"
#include "game/core/LevelManager.h"
#include "game/economy/AdManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/platform/AdClient.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::AdName;
using mallowby::AdManager;

// ---- the scripted client: advertisements load and show only when the test says so.

struct FakeRewarded final : mallowby::RewardedAd {
  explicit FakeRewarded(std::string id) : unitId(std::move(id)) {}
  // The handlers are kept in the open so that a test can raise an event itself, on whichever
  // thread it picks.
  void SetHandlers(Handlers h) override { handlers = std::move(h); }
  // Counts the request and leaves `loaded` false; the load completes when a test calls FinishLoad.
  void Load(const mallowby::AdRequest&) override { ++loads; }
  bool IsLoaded() const override { return loaded; }
  // Counts the call and raises nothing. Opening, reward, close or failure come from the test
  // through `handlers`, and `loaded` stays true after a show.
  void Show() override { ++shows; }
  // The manager's log quotes this text, which lets the paying test recognise by unit id which
  // advertisement was closed.
  std::string Text() const override { return "FakeRewarded(" + unitId + ")"; }
  // Sets the flag before raising the event, so a handler that asks IsLoaded sees true. The handler
  // runs on the calling thread, which is why some tests call this from a thread of their own.
  void FinishLoad() {
    loaded = true;
    handlers.loaded(*this);
  }
  std::string unitId;
  Handlers handlers;
  bool loaded = false;
  int loads = 0, shows = 0;
};

// One fake stands in for both kinds of view; which list of FakeClient holds it tells them apart.
// Unlike FakeRewarded it is loaded as soon as Load returns, and it raises no loaded event, so
// IsLoaded is the way to learn of it.
struct FakeView final : mallowby::InterstitialAd, mallowby::BannerView {
  explicit FakeView(std::string id) : unitId(std::move(id)) {}
  void SetHandlers(mallowby::AdViewHandlers h) override { handlers = std::move(h); }
  void Load(const mallowby::AdRequest&) override {
    ++loads;
    loaded = true;  // views load at once here
  }
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }
  void Hide() override { ++hides; }
  void Destroy() override { ++destroys; }
  std::string unitId;
  mallowby::AdViewHandlers handlers;
  // A test may clear this to make a view look not ready again.
  bool loaded = false;
  int loads = 0, shows = 0, hides = 0, destroys = 0;
};

// Hands out fakes and keeps a shared reference to each one it ever made. A replaced advertisement
// therefore stays alive: tests can still read its counters or raise its handlers, and a new one
// cannot reuse its address, so comparing pointers tells old from new.
struct FakeClient final : mallowby::AdClient {
  void Initialize(std::function<void(const mallowby::AdapterStatusMap&)> onComplete) override {
    // Stores the callback without calling it. Tests call it when they want adapters reported, and
    // may do so again to play a later adapter becoming ready.
    initialize = std::move(onComplete);
  }
  std::shared_ptr<mallowby::RewardedAd> CreateRewardedAd(const std::string& unitId) override {
    rewarded.push_back(std::make_shared<FakeRewarded>(unitId));
    return rewarded.back();
  }
  std::shared_ptr<mallowby::InterstitialAd> CreateInterstitialAd(const std::string& unitId) override {
    interstitials.push_back(std::make_shared<FakeView>(unitId));
    return interstitials.back();
  }
  std::shared_ptr<mallowby::BannerView> CreateBannerView(const std::string& unitId, mallowby::AdPosition) override {
    banners.push_back(std::make_shared<FakeView>(unitId));
    return banners.back();
  }
  // The newest rewarded advertisement of a unit id.
  FakeRewarded* Latest(const std::string& unitId) {
    // Searches from the back because a reload appends another advertisement under the same unit
    // id. Returns null when the id was never requested. In a development build the rewarded
    // placements share one id, so neither this nor Count can tell them apart there.
    for (auto it = rewarded.rbegin(); it != rewarded.rend(); ++it)
      if ((*it)->unitId == unitId) return it->get();
    return nullptr;
  }
  // How many advertisements were ever requested for a unit id, replaced ones included: 1 after the
  // first load step, 2 after one reload.
  int Count(const std::string& unitId) const {
    int n = 0;
    for (const auto& r : rewarded) n += r->unitId == unitId ? 1 : 0;
    return n;
  }
  // Sums over replaced interstitials too, so the total never drops when the manager moves on to a
  // new one.
  int InterstitialShows() const {
    int n = 0;
    for (const auto& v : interstitials) n += v->shows;
    return n;
  }
  std::function<void(const mallowby::AdapterStatusMap&)> initialize;
  std::vector<std::shared_ptr<FakeRewarded>> rewarded;
  std::vector<std::shared_ptr<FakeView>> interstitials, banners;
};

// Records the advertisement reports; every other report is ignored.
struct AdReports final : mallowby::Analytics {
  void GameStart() override {}
  void TutorialStart() override {}
  void TutorialComplete() override {}
  void LevelStart(int) override {}
  void LevelFail(int, float) override {}
  void LevelComplete(int, int, int) override {}
  void ContinueGame(int) override {}
  void RetryGame(int) override {}
  void NextGame(int) override {}
  void TwiceCoin(int) override {}
  void SizeUp(int, int) override {}
  void SetPropertySize(int) override {}
  void EarnCoin() override {}
  void GotCoin(int) override {}
  void PlayGacha(int) override {}
  void SelectCharacter(const std::string&) override {}
  void SetPropertyCharacter(const std::string&) override {}
  void ShowRoulette() override {}
  void SpinRoulette(int) override {}
  void ABTest(const std::string&) override {}
  void AdOffer(bool r, const std::string& id) override { Add("offer", r, id); }
  void AdStart(bool r, const std::string& id) override { Add("start", r, id); }
  void AdComplete(bool r, const std::string& id) override { Add("complete", r, id); }
  // Builds the line the tests compare: Add("offer", true, "EarnCoin") gives "offer rewarded
  // EarnCoin", and with false and "Interstitial" it gives "offer Interstitial".
  void Add(const char* what, bool rewarded, const std::string& id) {
    events.push_back(std::string(what) + (rewarded ? " rewarded " : " ") + id);
    // Sticky: one report from another thread turns it false for the rest of the test.
    onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
  }
  std::vector<std::string> events;
  // Taken when the object is built, so the fixture has to be constructed on the thread that steps
  // the frames.
  std::thread::id mainThread = std::this_thread::get_id();
  bool onMainThread = true;
};

// Every screen the manager pays, counting its calls and whether they came on the main thread.
struct PaidScreens final : mb::Component, mallowby::EarnCoinScreen, mallowby::RouletteScreen {
  // A component of its own with its own counter, so that the success popup and the failed popup
  // can be told apart although both receive the same call.
  struct Popup final : mb::Component, mallowby::RewardReceiver {
    void SuccessReward() override { ++paid; }
    int paid = 0;
  };
  void SuccessReward() override { Note(earnCoin); }
  void SuccessLoadAd() override { ++loadedCalls; }
  void FailLoadAd() override { ++failedCalls; }
  void SpinRoulette() override { Note(spins); }
  // Takes the counter by reference so that both payments share one thread check. The load and
  // failure calls and the popups do not pass through here, so `onMainThread` speaks for the
  // earn-coin and roulette payments alone.
  void Note(int& counter) {
    ++counter;
    onMainThread = onMainThread && std::this_thread::get_id() == mainThread;
  }
  int earnCoin = 0, spins = 0, loadedCalls = 0, failedCalls = 0;
  bool onMainThread = true;
  std::thread::id mainThread = std::this_thread::get_id();
};

class AdManagerTest : public ::testing::Test {
 protected:
  // A world with the scripted client and the recorded analytics; the manager starts in its first
  // frame. `developmentBuild` picks the unit-id column.
  void Make(bool developmentBuild = false) {
    // The client, the analytics and the build flag are set before the first Step, because that is
    // the frame in which the manager starts and takes them up.
    auto& world = game.World();
    world.Provide<mallowby::AdClient>(&client);
    world.Provide<mallowby::Analytics>(&reports);
    world.App().developmentBuild = developmentBuild;
    world.CreateScene("Manager");
    // The world owns this component and the ones below; the fixture's pointers are borrowed and
    // end with their objects.
    ads = world.CreateGameObject("AdManager")->AddComponent<AdManager>();
    screens = world.CreateGameObject("Screens")->AddComponent<PaidScreens>();
    success = screens->GetGameObject().AddComponent<PaidScreens::Popup>();
    failed = screens->GetGameObject().AddComponent<PaidScreens::Popup>();
    ads->RegisterSuccessPopup(*success, *success);
    ads->RegisterFailedPopup(*failed, *failed);
    ads->RegisterCharacterSelect(*screens, *screens);
    ads->RegisterRoulette(*screens, *screens);
    game.Step();
    // A failed ASSERT leaves this helper, not the calling test, which goes on to its next line.
    ASSERT_TRUE(client.initialize) << "the manager did not initialise its client";
  }
  // The client reports its adapters (from a thread of its own); the load steps run next frame.
  void InitializeAdapters(const mallowby::AdapterStatusMap& statuses) {
    // The join orders the thread's writes before what follows, so the fakes need no locks and the
    // callback has returned before the frame runs.
    std::thread([&] { client.initialize(statuses); }).join();
    game.Step();
  }
  void SetRemote(const std::string& json) {
    std::string error;
    ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(json, error)) << error;
  }
  // Asks the manager, so the id comes from the column of the build chosen in Make. It needs a
  // living manager.
  std::string Unit(AdName name) const { return ads->GetAdUnitID(name); }

  mbtest::GameWorld game;
  FakeClient client;
  AdReports reports;
  AdManager* ads = nullptr;
  PaidScreens* screens = nullptr;
  PaidScreens::Popup* success = nullptr;
  PaidScreens::Popup* failed = nullptr;
};

// In the order of the manager's load step; a test compares this list with the created
// advertisements index by index.
const AdName kRewarded[] = {AdName::GameOver, AdName::ExtraCoins, AdName::EarnCoin, AdName::Roulette};

TEST(AdUnitIds, BuildSettingsHoldEveryIdAndEachBuildReadsItsColumn) {
  const auto ids = mallowby::AdUnitIds::Read(MB_SOURCE_ASSET_DIR);
  // Applied with regex_match, so the whole id must fit: 16 digits, a slash, 10 digits, with
  // nothing before or after.
  const std::regex form(R"(ca-app-pub-\d{16}/\d{10})");
  const std::string sample = "ca-app-pub-3940256099942544/";
  const std::string testIds[] = {ids.UnitIDRewardAndroidTest, ids.UnitIDRewardiOSTest,
                                 ids.UnitIDInterstitialAndroidTest, ids.UnitIDInterstitialiOSTest,
                                 ids.UnitIDBannerAndroidTest, ids.UnitIDBanneriOSTest};
  const std::string liveIds[] = {ids.UnitIDRewardExtraCoinAndroid, ids.UnitIDRewardExtraCoiniOS,
                                 ids.UnitIDRewardGameOverAndroid, ids.UnitIDRewardGameOveriOS,
                                 ids.UnitIDRewardEarnCoinAndroid, ids.UnitIDRewardEarnCoiniOS,
                                 ids.UnitIDRewardRouletteAndroid, ids.UnitIDRewardRouletteiOS,
                                 ids.UnitIDInterstitialAndroid, ids.UnitIDInterstitialiOS,
                                 ids.UnitIDBannerAndroid, ids.UnitIDBanneriOS};
  for (const auto& id : testIds) {
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    // rfind with position 0 looks at the start of the string alone, which makes it a prefix test:
    // 0 when the id begins with the sample account, npos otherwise.
    EXPECT_EQ(id.rfind(sample, 0), 0u) << id;
  }
  std::vector<std::string> seen;
  for (const auto& id : liveIds) {
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    EXPECT_NE(id.rfind(sample, 0), 0u) << "a live unit on the sample account: " << id;
    // Counted before the id is added, so a first occurrence gives 0 and a repeat gives 1. The
    // Android and iOS ids share one list and must differ from each other as well.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), id), 0) << "two placements share " << id;
    seen.push_back(id);
  }

  struct Case {
    AdName name;
    std::string development, release;
  };
  // The expected ids are the Android ones. The last row casts 9, which is none of the placements
  // above it: a development build still answers with the rewarded test unit, a release build with
  // a fixed text instead of an id.
  const Case cases[] = {
      {AdName::ExtraCoins, ids.UnitIDRewardAndroidTest, ids.UnitIDRewardExtraCoinAndroid},
      {AdName::GameOver, ids.UnitIDRewardAndroidTest, ids.UnitIDRewardGameOverAndroid},
      {AdName::EarnCoin, ids.UnitIDRewardAndroidTest, ids.UnitIDRewardEarnCoinAndroid},
      {AdName::Roulette, ids.UnitIDRewardAndroidTest, ids.UnitIDRewardRouletteAndroid},
      {AdName::Interstitial, ids.UnitIDInterstitialAndroidTest, ids.UnitIDInterstitialAndroid},
      {AdName::Banner, ids.UnitIDBannerAndroidTest, ids.UnitIDBannerAndroid},
      {static_cast<AdName>(9), ids.UnitIDRewardAndroidTest, "unexpected_platform"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids.For(c.name, true), c.development) << mallowby::AdNameText(c.name);
    EXPECT_EQ(ids.For(c.name, false), c.release) << mallowby::AdNameText(c.name);
  }
}

TEST_F(AdManagerTest, ADevelopmentBuildLoadsEveryRewardedPlacementFromTheOneTestUnit) {
  Make(/*developmentBuild=*/true);
  // The number is the adapter's state. As the next test shows, 1 counts as ready, 0 is logged as
  // not ready, and 7 gets no log line.
  InitializeAdapters({{"Network", {1}}});
  const auto ids = mallowby::AdUnitIds::Read(MB_SOURCE_ASSET_DIR);
  // An ASSERT before the loop, which would otherwise pass without checking anything if the list
  // were empty.
  ASSERT_EQ(client.rewarded.size(), 4u);
  for (const auto& ad : client.rewarded) EXPECT_EQ(ad->unitId, ids.UnitIDRewardAndroidTest);
  ASSERT_EQ(client.interstitials.size(), 1u);
  EXPECT_EQ(client.interstitials[0]->unitId, ids.UnitIDInterstitialAndroidTest);
}

TEST_F(AdManagerTest, EachReadyAdapterRepeatsTheLoadStepWithoutReloadingLoadedPlacements) {
  Make();
  InitializeAdapters({{"Sleepy", {0}}, {"First", {1}}});
  EXPECT_TRUE(game.Log().Contains("Adapter: Sleepy not ready."));
  EXPECT_TRUE(game.Log().Contains("Adapter: First is initialized."));
  // In the load step's order, each loading once; no banner before the first level is cleared.
  ASSERT_EQ(client.rewarded.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(client.rewarded[i]->unitId, Unit(kRewarded[i]));
    EXPECT_EQ(client.rewarded[i]->loads, 1);
  }
  EXPECT_EQ(client.interstitials.size(), 1u);
  EXPECT_TRUE(client.banners.empty());

  // Three loaded, EarnCoin still loading: a second ready adapter reloads only that one.
  for (AdName name : {AdName::GameOver, AdName::ExtraCoins, AdName::Roulette}) client.Latest(Unit(name))->FinishLoad();
  InitializeAdapters({{"Second", {1}}, {"Odd", {7}}});
  // The four from the first load step plus one replacement for EarnCoin.
  EXPECT_EQ(client.rewarded.size(), 5u);
  EXPECT_EQ(client.Count(Unit(AdName::EarnCoin)), 2);
  EXPECT_EQ(client.interstitials.size(), 1u);  // it had loaded
  EXPECT_FALSE(game.Log().Contains("Adapter: Odd"));
}

TEST_F(AdManagerTest, ShowingAPlacementThatHasNotLoadedOnlyStartsANewLoad) {
  Make();
  InitializeAdapters({{"Network", {1}}});
  // Kept before the request, since afterwards Latest returns the replacement.
  FakeRewarded* loading = client.Latest(Unit(AdName::EarnCoin));
  ads->ShowAd(AdName::EarnCoin);
  EXPECT_EQ(loading->shows, 0);
  EXPECT_EQ(client.Count(Unit(AdName::EarnCoin)), 2);
  EXPECT_NE(client.Latest(Unit(AdName::EarnCoin)), loading);
  // The offer is reported even though nothing could be shown; no start follows it.
  EXPECT_EQ(reports.events, std::vector<std::string>{"offer rewarded EarnCoin"});
  // The abandoned load finishing later is not the current advertisement: the screen hears nothing.
  loading->FinishLoad();
  // Load events take effect in a frame, so without this step the checks below would hold for the
  // wrong reason.
  game.Step();
  EXPECT_FALSE(ads->LoadedEarnCoinRewardAd());
  EXPECT_EQ(screens->loadedCalls, 0);
}

TEST_F(AdManagerTest, TheEarnCoinsScreenHearsItsLoadsAndFailuresOnTheMainThread) {
  Make();
  InitializeAdapters({{"Network", {1}}});
  FakeRewarded* ad = client.Latest(Unit(AdName::EarnCoin));
  std::thread([&] { ad->FinishLoad(); }).join();
  // The fake already says it is loaded here, so the manager's answer comes from its own record of
  // the event, which is updated in a frame.
  EXPECT_FALSE(ads->LoadedEarnCoinRewardAd());  // not before a frame
  game.Step();
  EXPECT_TRUE(ads->LoadedEarnCoinRewardAd());
  EXPECT_EQ(screens->loadedCalls, 1);
  EXPECT_TRUE(game.Log().Contains("HandleRewardedAdLoaded"));
  // Another placement's load tells the screen nothing.
  client.Latest(Unit(AdName::GameOver))->FinishLoad();
  game.Step();
  EXPECT_EQ(screens->loadedCalls, 1);

  // The fake's `loaded` is still true from before; the failure event alone has to turn the
  // manager's answer back to false.
  std::thread([&] { ad->handlers.failedToLoad(*ad, {"no fill"}); }).join();
  game.Step();
  EXPECT_FALSE(ads->LoadedEarnCoinRewardAd());
  EXPECT_EQ(screens->failedCalls, 1);
  EXPECT_EQ(client.Count(Unit(AdName::EarnCoin)), 1) << "a failed load starts no new one";
}

// What a watched advertisement pays: only the screen of its placement, in the frame after its close.
TEST_F(AdManagerTest, ARewardThenCloseFromTheClientsThreadPaysExactlyTheRegisteredScreenInALaterFrame) {
  Make();
  InitializeAdapters({{"Network", {1}}});
  for (AdName name : kRewarded) client.Latest(Unit(name))->FinishLoad();
  game.Step();
  // A snapshot of the four pay counters, compared as a whole so that a payment to the wrong screen
  // shows up too.
  struct Paid {
    int success, failed, earnCoin, spins;
    bool operator==(const Paid&) const = default;
  };
  auto paid = [&] { return Paid{success->paid, failed->paid, screens->earnCoin, screens->spins}; };
  // Running totals, so the order of the rows matters. Each row raises one counter by one: GameOver
  // expects {1, 1, 0, 0} because the 1 from ExtraCoins is still there.
  const struct {
    AdName name;
    Paid after;
  } cases[] = {
      {AdName::ExtraCoins, {1, 0, 0, 0}},
      {AdName::GameOver, {1, 1, 0, 0}},
      {AdName::EarnCoin, {1, 1, 1, 0}},
      {AdName::Roulette, {1, 1, 1, 1}},
  };
  for (const auto& c : cases) {
    const char* name = mallowby::AdNameText(c.name);
    SCOPED_TRACE(name);
    // Keeps the exact comparison of events below to this placement's three reports.
    reports.events.clear();
    FakeRewarded* ad = client.Latest(Unit(c.name));
    const Paid before = paid();
    ads->ShowAd(c.name);
    ASSERT_EQ(ad->shows, 1);
    // Reward first, then close: the close is what settles the payment, and the reward must have
    // been noted by then.
    std::thread([&] {
      ad->handlers.opening(*ad);
      ad->handlers.userEarnedReward(*ad, {"coins", 10});
      ad->handlers.closed(*ad);
    }).join();
    EXPECT_EQ(paid(), before) << "paid before a frame ran";
    game.Step();
    EXPECT_EQ(paid(), c.after);
    const std::string placement = name;
    EXPECT_EQ(reports.events, (std::vector<std::string>{"offer rewarded " + placement, "start rewarded " + placement,
                                                        "complete rewarded " + placement}));
    EXPECT_NE(client.Latest(Unit(c.name)), ad) << "no fresh advertisement after the close";
    EXPECT_EQ(client.Latest(Unit(c.name))->loads, 1);
  }
  EXPECT_TRUE(screens->onMainThread);
  EXPECT_TRUE(reports.onMainThread);
  EXPECT_TRUE(game.Log().Contains("HandleRewardedAdRewarded event received for 10 coins"));
  EXPECT_TRUE(game.Log().Contains("HandleRewardedAdClosed: FakeRewarded(" + Unit(AdName::Roulette) + ")"));
}

TEST_F(AdManagerTest, ACloseBeforeTheRewardGrantsNothingAndReloadsThePlacement) {
  Make();
  InitializeAdapters({{"Network", {1}}});
  FakeRewarded* ad = client.Latest(Unit(AdName::Roulette));
  ad->FinishLoad();
  // A reward reported before this request (a previous showing) must not carry over to it.
  ad->handlers.userEarnedReward(*ad, {"coins", 1});
  ads->ShowAd(AdName::Roulette);
  ad->handlers.closed(*ad);
  // The close is handled in this frame. The placement reloads whether or not a reward was earned,
  // hence two requests below.
  game.Step();
  EXPECT_EQ(screens->spins, 0);
  EXPECT_EQ(client.Count(Unit(AdName::Roulette)), 2);
  EXPECT_EQ(client.Latest(Unit(AdName::Roulette))->loads, 1);
}

TEST_F(AdManagerTest, AFailureToShowIsOnlyLogged) {
  Make();
  InitializeAdapters({{"Network", {1}}});
  FakeRewarded* ad = client.Latest(Unit(AdName::GameOver));
  ad->FinishLoad();
  ads->ShowAd(AdName::GameOver);
  ad->handlers.failedToShow(*ad, {"expired"});
  game.Step();
  EXPECT_TRUE(game.Log().Contains("HandleRewardedAdFailedToShow event received with message: expired"));
  EXPECT_EQ(failed->paid, 0);
  // Unlike a close, a failure to show requests no replacement.
  EXPECT_EQ(client.Count(Unit(AdName::GameOver)), 1);
}

TEST_F(AdManagerTest, TheRemoteFrequencyPacesInterstitialRequests) {
  const struct {
    const char* frequency;
    std::vector<int> shownAt;  // 1-based requests of eight
  } cases[] = {
      {"0.5", {2, 4, 6, 8}}, {"0.34", {3, 6}}, {"0.25", {4, 8}}, {"0", {}}, {"1", {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frequency);
    // A world and manager for each frequency, so that the counts of requests and shows start from
    // zero. The fixture's own world goes unused here.
    mbtest::GameWorld world;
    FakeClient fake;
    world.World().Provide<mallowby::AdClient>(&fake);
    world.World().CreateScene("Manager");
    auto* manager = world.World().CreateGameObject("AdManager")->AddComponent<AdManager>();
    std::string error;
    // The frequency is spliced in as a bare JSON number, giving for example
    // {"interstitial_freq":0.5}.
    ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(
        std::string(R"({"interstitial_freq":)") + c.frequency + "}", error))
        << error;
    world.Step();
    fake.initialize({{"Network", {1}}});
    world.Step();
    std::vector<int> shownAt;
    // A request passes while (shows so far + 1) / requests is at most the frequency. With 0.34,
    // request 1 gives 1/1, request 2 gives 1/2, and request 3 gives 1/3, which passes; requests 4
    // and 5 give 2/4 and 2/5, and request 6 gives 2/6, which passes again.
    for (int request = 1; request <= 8; ++request) {
      // ShowAd reports no result here, so a show is recognised by the total going up. The fake
      // stays loaded after showing, so readiness never holds a request back.
      const int before = fake.InterstitialShows();
      manager->ShowAd(AdName::Interstitial);
      if (fake.InterstitialShows() > before) shownAt.push_back(request);
    }
    EXPECT_EQ(shownAt, c.shownAt);
  }
}

TEST_F(AdManagerTest, APacedRequestWithNoInterstitialReadyCountsAsAShowAndOnlyLoads) {
  Make();
  SetRemote(R"({"interstitial_freq":0.5})");
  InitializeAdapters({{"Network", {1}}});
  // No event goes with this, so the manager can notice it only by asking the view.
  client.interstitials[0]->loaded = false;
  ads->ShowAd(AdName::Interstitial);  // 1/1 > 0.5: held back
  ads->ShowAd(AdName::Interstitial);  // passes, but nothing is ready: a load instead
  EXPECT_EQ(client.InterstitialShows(), 0);
  ASSERT_EQ(client.interstitials.size(), 2u);
  // The 2 shows that the previous request was counted although nothing appeared; uncounted, this
  // would be 1/3 and would pass.
  ads->ShowAd(AdName::Interstitial);  // 2/3 > 0.5: held back although one is ready now
  EXPECT_EQ(client.InterstitialShows(), 0);
  // 2/4 equals 0.5 and is not above it, so this request shows the interstitial loaded two requests
  // earlier.
  ads->ShowAd(AdName::Interstitial);
  EXPECT_EQ(client.InterstitialShows(), 1);
  // An interstitial's close loads the next one (on the main thread).
  std::thread([&] { client.interstitials[1]->handlers.closed(); }).join();
  // The close came from another thread, so the next load has to wait for the frame.
  EXPECT_EQ(client.interstitials.size(), 2u);
  game.Step();
  EXPECT_EQ(client.interstitials.size(), 3u);
  // Each of the four requests reports an offer, including the ones held back.
  EXPECT_EQ(std::count(reports.events.begin(), reports.events.end(), "offer Interstitial"), 4);
}

TEST_F(AdManagerTest, HandlersRaisedAfterTheManagerIsGoneDoNothing) {
  Make();
  InitializeAdapters({{"Network", {1}}});
  FakeRewarded* ad = client.Latest(Unit(AdName::EarnCoin));
  auto handlers = ad->handlers;  // the client keeps its handlers past the manager
  // Read now, because Unit goes through the manager that the next line destroys.
  const std::string earnCoinUnit = Unit(AdName::EarnCoin);
  game.World().DestroyImmediate(&ads->GetGameObject());
  std::thread([&] {
    handlers.loaded(*ad);
    handlers.userEarnedReward(*ad, {"coins", 1});
    handlers.closed(*ad);
  }).join();
  // Frames are run so that work left behind by the handlers would get its chance to pay or reload.
  game.Step();
  game.Step();
  EXPECT_EQ(screens->loadedCalls, 0);
  EXPECT_EQ(screens->earnCoin, 0);
  EXPECT_EQ(client.Count(earnCoinUnit), 1);
}

// The booted game's manager: the banner waits for the first level's clear, then each request
// replaces the banner and a later load step loads one too.
TEST(AdManagerBanner, NoBannerUntilTheFirstLevelIsClearedThenEachRequestReplacesIt) {
  mbtest::GameWorld game;
  FakeClient client;
  // Provided before the boot, which is what creates and starts the manager in this test.
  game.World().Provide<mallowby::AdClient>(&client);
  ASSERT_TRUE(game.BootToMenu());
  auto* ads = AdManager::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(client.initialize);
  client.initialize({{"Network", {1}}});
  game.Step();
  EXPECT_TRUE(client.banners.empty());
  ads->ShowBanner();
  // Before the first clear, even a direct request creates no banner.
  EXPECT_TRUE(client.banners.empty());

  // Clears every level, which includes the first one the banner waits for.
  mallowby::LevelManager::Instance()->CompleteAll();
  ads->ShowBanner();
  ASSERT_EQ(client.banners.size(), 1u);
  EXPECT_EQ(client.banners[0]->loads, 1);
  EXPECT_EQ(client.banners[0]->unitId, ads->GetAdUnitID(AdName::Banner));
  ads->ShowBanner();
  ASSERT_EQ(client.banners.size(), 2u);
  // The old banner is hidden and destroyed once each; the fake client still holds it, so its
  // counters can be read.
  EXPECT_EQ(client.banners[0]->hides, 1);
  EXPECT_EQ(client.banners[0]->destroys, 1);
  EXPECT_EQ(client.banners[1]->destroys, 0);
  // A second report through the same callback repeats the load step, which now adds the third
  // banner.
  client.initialize({{"Later", {1}}});
  game.Step();
  EXPECT_EQ(client.banners.size(), 3u);
}

}  // namespace
