// The test network's client on its own thread: loads by latency and fill, the order and thread of the
// events of a showing, failed shows, and shutdown with work still pending.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game/platform/TestAdNetwork.h"

namespace mallowby {
namespace {

using namespace std::chrono_literals;

// What the handlers saw, in order, with the thread each ran on.
struct Recorder {
  // Guards both vectors: the handlers add on the network's thread while the test reads on its own.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
  std::vector<std::thread::id> threads;

  // Both vectors grow under one lock, so threads[i] is the thread on which events[i] was raised.
  void Add(std::string e) {
    std::lock_guard<std::mutex> guard(mutex);
    events.push_back(std::move(e));
    threads.push_back(std::this_thread::get_id());
    changed.notify_all();
  }
  // The count is the total since the recorder was made, not the number of new events, so a test
  // that has already seen "loaded" waits for 2 to get the next one. Returns at once if the count
  // is already reached, and false on timeout.
  bool WaitFor(size_t count, std::chrono::milliseconds timeout = 2000ms) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [&] { return events.size() >= count; });
  }
  // Returns a copy, so the caller can compare it without holding the lock while more events
  // arrive.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> guard(mutex);
    return events;
  }
};

// The handlers refer to r without owning it, so r must outlive every call to them. The messages
// and the reward's type go into the text so that one comparison checks both kind and content.
RewardedAd::Handlers Record(Recorder& r) {
  RewardedAd::Handlers h;
  h.loaded = [&r](RewardedAd&) { r.Add("loaded"); };
  h.failedToLoad = [&r](RewardedAd&, const AdError& e) { r.Add("failedToLoad: " + e.message); };
  h.opening = [&r](RewardedAd&) { r.Add("opening"); };
  h.failedToShow = [&r](RewardedAd&, const AdError& e) { r.Add("failedToShow: " + e.message); };
  h.userEarnedReward = [&r](RewardedAd&, const AdReward& reward) { r.Add("reward " + reward.type); };
  h.closed = [&r](RewardedAd&) { r.Add("closed"); };
  return h;
}

struct Fixture {
  explicit Fixture(double latency = 0, double fill = 1) : client(TestAdSettings{latency, fill, 1}) {
    // The test takes the place of the advertisement's screen: it keeps the showing it is handed
    // and calls Open, EarnReward and Close itself.
    client.SetShowHandler([this](std::shared_ptr<TestAdShowing> s) { showing = std::move(s); });
    ad = client.CreateRewardedAd("unit");
    ad->SetHandlers(Record(recorder));
  }
  TestAdClient client;
  Recorder recorder;
  std::shared_ptr<TestAdShowing> showing;
  std::shared_ptr<RewardedAd> ad;
};

TEST(TestAdClient, InitializesWithOneReadyAdapterOnItsThread) {
  TestAdClient client(TestAdSettings{0, 1, 1});
  Recorder r;
  client.Initialize([&](const AdapterStatusMap& statuses) {
    // A failed ASSERT inside this lambda only leaves the lambda. Add is then never reached, and
    // the WaitFor below times out and fails the test as well.
    ASSERT_EQ(statuses.size(), 1u);
    r.Add(statuses[0].first + " " + std::to_string(statuses[0].second.initializationState));
  });
  ASSERT_TRUE(r.WaitFor(1));
  EXPECT_EQ(r.Events(), std::vector<std::string>{"TestNetwork 1"});
  EXPECT_EQ(r.threads[0], client.ThreadId());
  EXPECT_NE(r.threads[0], std::this_thread::get_id());
}

TEST(TestAdClient, LoadsAfterTheLatency) {
  Fixture f(0.2);
  // Taken before Load, so scheduling delays can only lengthen the measured time and the lower
  // bound of 200 ms stays fair. The upper bound is the timeout of WaitFor.
  const auto start = std::chrono::steady_clock::now();
  f.ad->Load(AdRequest{});
  EXPECT_FALSE(f.ad->IsLoaded());
  ASSERT_TRUE(f.recorder.WaitFor(1));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
  EXPECT_EQ(f.recorder.Events(), std::vector<std::string>{"loaded"});
  EXPECT_TRUE(f.ad->IsLoaded());
}

TEST(TestAdClient, FailsEveryLoadAtFillZeroWithTheNoFillError) {
  Fixture f(0, 0);
  f.ad->Load(AdRequest{});
  ASSERT_TRUE(f.recorder.WaitFor(1));
  EXPECT_EQ(f.recorder.Events(), std::vector<std::string>{std::string("failedToLoad: ") + kTestAdNoFill});
  EXPECT_FALSE(f.ad->IsLoaded());
  // A fill rate set later applies to the next load.
  f.client.SetFillRate(1);
  f.ad->Load(AdRequest{});
  // Waits for 2 because the failed load is still counted as the first event.
  ASSERT_TRUE(f.recorder.WaitFor(2));
  EXPECT_EQ(f.recorder.Events().back(), "loaded");
}

TEST(TestAdClient, AWatchedShowingRaisesItsEventsInOrderOnTheNetworkThread) {
  Fixture f;
  f.ad->Load(AdRequest{});
  ASSERT_TRUE(f.recorder.WaitFor(1));
  f.ad->Show();
  // Read without waiting, so the show handler must have run by the time Show returns.
  ASSERT_NE(f.showing, nullptr);
  EXPECT_FALSE(f.ad->IsLoaded());  // a shown advertisement is used up
  f.showing->Open();
  f.showing->EarnReward();
  f.showing->Close();
  // Four events, because the "loaded" from before the showing is still in the list.
  ASSERT_TRUE(f.recorder.WaitFor(4));
  EXPECT_EQ(f.recorder.Events(), (std::vector<std::string>{"loaded", "opening", "reward Reward", "closed"}));
  for (std::thread::id id : f.recorder.threads) {
    EXPECT_EQ(id, f.client.ThreadId());
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(TestAdClient, AClosedEarlyShowingRaisesClosedWithoutTheReward) {
  Fixture f;
  f.ad->Load(AdRequest{});
  ASSERT_TRUE(f.recorder.WaitFor(1));
  f.ad->Show();
  ASSERT_NE(f.showing, nullptr);
  f.showing->Open();
  f.showing->Close();
  f.showing->EarnReward();  // too late: the advertisement is closed
  ASSERT_TRUE(f.recorder.WaitFor(3));
  // WaitFor(3) is satisfied as soon as "closed" arrives. The pause gives a reward wrongly queued
  // behind it time to show up as a fourth event.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(f.recorder.Events(), (std::vector<std::string>{"loaded", "opening", "closed"}));
}

TEST(TestAdClient, ShowingWithoutALoadedAdRaisesFailedToShow) {
  // The two reasons a show can fail: no loaded advertisement with a screen present, and a loaded
  // one with no screen to show it.
  struct Case {
    const char* name;
    bool load;
    bool screen;
    std::string expected;
  };
  const Case cases[] = {
      {"never loaded", false, true, std::string("failedToShow: ") + kTestAdNotLoaded},
      {"no screen", true, false, std::string("failedToShow: ") + kTestAdNoScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so a load or a removed show handler does not carry over.
    Fixture f;
    // Without a show handler there is nothing to present the advertisement, which the client
    // reports as the no-screen error.
    if (!c.screen) f.client.SetShowHandler(nullptr);
    if (c.load) {
      f.ad->Load(AdRequest{});
      ASSERT_TRUE(f.recorder.WaitFor(1));
    }
    f.ad->Show();
    // The loaded case already has one event in its list, so its failure is the second.
    ASSERT_TRUE(f.recorder.WaitFor(c.load ? 2 : 1));
    EXPECT_EQ(f.recorder.Events().back(), c.expected);
    // Covers both cases: with a handler set, it must not be called for an advertisement that never
    // loaded.
    EXPECT_EQ(f.showing, nullptr);
  }
}

TEST(TestAdClient, ALaterLoadSupersedesTheOneInFlight) {
  Fixture f(0.1);
  f.ad->Load(AdRequest{});
  f.ad->Load(AdRequest{});
  ASSERT_TRUE(f.recorder.WaitFor(1));
  // Both loads would be due about 100 ms after they were asked for, so a second "loaded" would
  // arrive well within this pause.
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(f.recorder.Events(), std::vector<std::string>{"loaded"});
}

TEST(TestAdClient, ShutsDownWithPendingLoadsWithoutCallingTheirHandlers) {
  // On the heap so that it can be freed before the advertisement whose handlers point at it.
  auto recorder = std::make_unique<Recorder>();
  std::shared_ptr<RewardedAd> ad;
  {
    TestAdClient client(TestAdSettings{5, 1, 1});
    ad = client.CreateRewardedAd("unit");
    ad->SetHandlers(Record(*recorder));
    // The returned advertisement is dropped right after Load, so these loads are pending with no
    // owner left in the test when the client shuts down.
    for (int i = 0; i < 3; ++i) client.CreateRewardedAd("other")->Load(AdRequest{});
    ad->Load(AdRequest{});
    const auto start = std::chrono::steady_clock::now();
    // The destructor follows at the end of the scope, so this also covers the destruction of a
    // client that was already shut down.
    client.Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);  // not the five seconds of latency
  }
  recorder.reset();  // the handlers' target is gone
  ad->Load(AdRequest{});  // an advertisement that outlived its network does nothing
  ad->Show();
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(ad->IsLoaded());
}

TEST(TestAdClient, OnTheSteppedClockALoadHasFinishedWhenTheClockPassesItsLatency) {
  TestAdSettings settings{1, 1, 1};
  settings.manualClock = true;
  TestAdClient client(settings);
  Recorder r;
  auto ad = client.CreateRewardedAd("unit");
  ad->SetHandlers(Record(r));
  ad->Load(AdRequest{});
  client.AdvanceClock(0.5);
  // Real time passes while the stepped clock stays at 0.5 of the 1 second latency. A load timed by
  // the real clock's thread alone would have no right to finish here.
  std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(r.Events().empty());
  client.AdvanceClock(1.0);
  // No waiting: the event was raised before AdvanceClock returned.
  EXPECT_EQ(r.Events(), std::vector<std::string>{"loaded"});
  // Stepping the clock from the test does not move the handlers to the test's thread; they still
  // run on the client's own.
  EXPECT_EQ(r.threads[0], client.ThreadId());
}

TEST(TestAdClient, TheBannerIsShownWhileLoadedAndNotHidden) {
  TestAdClient client(TestAdSettings{0, 1, 1});
  Recorder r;
  auto banner = client.CreateBannerView("banner", AdPosition::Bottom);
  // Only the loaded handler is set; the other three stay null because this test does not need
  // them.
  banner->SetHandlers(AdViewHandlers{[&] { r.Add("loaded"); }, nullptr, nullptr, nullptr});
  EXPECT_FALSE(client.BannerShown());
  banner->Load(AdRequest{});
  ASSERT_TRUE(r.WaitFor(1));
  EXPECT_TRUE(client.BannerShown());
  banner->Hide();
  EXPECT_FALSE(client.BannerShown());
  // A load after Hide makes the banner visible again, so hiding lasts only until the next load
  // completes.
  banner->Load(AdRequest{});
  ASSERT_TRUE(r.WaitFor(2));
  EXPECT_TRUE(client.BannerShown());
  banner->Destroy();
  EXPECT_FALSE(client.BannerShown());
}

}  // namespace
}  // namespace mallowby
