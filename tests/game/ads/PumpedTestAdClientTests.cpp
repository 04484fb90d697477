// The test network's client in the pumped mode of builds without threads: events are raised only by
// Pump or AdvanceClock, on the calling thread, never from inside the call that asked for them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/platform/TestAdNetwork.h"

namespace mallowby {
namespace {

// A fill rate of 1 lets these loads end in "loaded". The two parameters choose how long a load
// takes and whether time comes from the real clock or from AdvanceClock.
TestAdSettings Pumped(double latency, bool manualClock) {
  TestAdSettings s;
  s.latencySeconds = latency;
  s.fillRate = 1;
  s.manualClock = manualClock;
  s.work = WorkMode::Pumped;
  return s;
}

// Has no lock, because in pumped mode the handlers run on the thread that calls Pump or
// AdvanceClock. Entry i of threads belongs to entry i of seen.
struct Events {
  std::vector<std::string> seen;
  std::vector<std::thread::id> threads;
  void Add(std::string e) {
    seen.push_back(std::move(e));
    threads.push_back(std::this_thread::get_id());
  }
};

// The handlers keep a reference to e, so it must still exist whenever the client is pumped.
RewardedAd::Handlers Record(Events& e) {
  RewardedAd::Handlers h;
  h.loaded = [&e](RewardedAd&) { e.Add("loaded"); };
  h.failedToLoad = [&e](RewardedAd&, const AdError& error) { e.Add("failedToLoad: " + error.message); };
  h.opening = [&e](RewardedAd&) { e.Add("opening"); };
  h.failedToShow = [&e](RewardedAd&, const AdError& error) { e.Add("failedToShow: " + error.message); };
  h.userEarnedReward = [&e](RewardedAd&, const AdReward&) { e.Add("reward"); };
  h.closed = [&e](RewardedAd&) { e.Add("closed"); };
  return h;
}

TEST(PumpedTestAdClient, ALoadIsRaisedByThePumpOnTheCallingThreadOnceItsLatencyPassed) {
  TestAdClient client(Pumped(0.05, false));
  EXPECT_EQ(client.ThreadId(), std::this_thread::get_id());
  Events e;
  auto ad = client.CreateRewardedAd("unit");
  ad->SetHandlers(Record(e));
  ad->Load({});
  client.Pump();
  EXPECT_TRUE(e.seen.empty()) << "not raised inside Load, nor before the latency";
  // Four times the 50 ms latency, so the load is well overdue, yet nothing is seen until the next
  // Pump.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(e.seen.empty()) << "no thread raises it meanwhile";
  client.Pump();
  ASSERT_EQ(e.seen, std::vector<std::string>{"loaded"});
  EXPECT_EQ(e.threads[0], std::this_thread::get_id());
}

TEST(PumpedTestAdClient, OnAManualClockAShowingRaisesItsEventsInOrderAsTheClockMoves) {
  TestAdClient client(Pumped(1.0, true));
  std::shared_ptr<TestAdShowing> showing;
  client.SetShowHandler([&](std::shared_ptr<TestAdShowing> s) { showing = std::move(s); });
  Events e;
  auto ad = client.CreateRewardedAd("unit");
  ad->SetHandlers(Record(e));
  ad->Load({});
  client.AdvanceClock(0.5);
  EXPECT_TRUE(e.seen.empty());
  // The clock now stands at 1.5 against a latency of 1.0; at 0.5 the load was still pending.
  client.AdvanceClock(1.0);
  ASSERT_EQ(e.seen, std::vector<std::string>{"loaded"});
  ad->Show();
  client.AdvanceClock(1.0);
  ASSERT_TRUE(showing);
  showing->Open();
  showing->EarnReward();
  showing->Close();
  // Open, EarnReward and Close only queue their events. The list still holds just "loaded" until
  // Pump raises the other three in the order of the calls.
  EXPECT_EQ(e.seen.size(), 1u) << "the showing's events wait for the pump";
  client.Pump();
  EXPECT_EQ(e.seen, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
}

TEST(PumpedTestAdClient, AHandlerMayDestroyTheClientWhileThePumpRaisesItsEvents) {
  // Held by a unique_ptr so that a handler can destroy the client in the middle of its own Pump.
  auto client = std::make_unique<TestAdClient>(Pumped(0, true));
  int loaded = 0;
  auto first = client->CreateRewardedAd("a");
  auto second = client->CreateRewardedAd("b");
  RewardedAd::Handlers h;
  h.loaded = [&](RewardedAd&) {
    ++loaded;
    // Pump is still on the call stack when this frees the client, so after a handler returns Pump
    // may not touch the client's members without first knowing it is still alive.
    client.reset();
  };
  first->SetHandlers(h);
  second->SetHandlers(h);
  first->Load({});
  // With no latency both loads are due in the same Pump. The second one is what would raise loaded
  // to 2 if the pump carried on after the client was gone.
  second->Load({});
  client->Pump();
  EXPECT_EQ(client, nullptr);
  EXPECT_EQ(loaded, 1) << "a shut-down client raises nothing more";
}

}  // namespace
}  // namespace mallowby
