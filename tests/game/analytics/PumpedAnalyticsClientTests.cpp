// The analytics client in the pumped mode of builds without threads: the queue file is written only
// when the main loop pumps (or at Flush), and delivery, back-off and shutdown keep their promises.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/platform/AnalyticsClient.h"
#include "game/platform/BackgroundWork.h"
#include "tests/game/analytics/TestCollector.h"
#include "tests/support/TempDir.h"

namespace {

using mallowby::AnalyticsClient;
using mallowby::AnalyticsClientOptions;
using mbtest::FileLines;

// Runs the client with WorkMode::Pumped, where writing and delivery happen inside calls that the
// test itself makes: a pump, a flush, a wait for delivery or the client's destruction. Each test
// takes its options from the fixture, sends a few events, makes such a call and then reads the seq
// numbers back from the queue file or the collector. An event should be in the file until the
// collector accepts it, and gone from it afterwards.
std::vector<uint64_t> Seqs(const std::vector<std::string>& lines) {
  std::vector<uint64_t> seqs;
  for (const auto& l : lines) seqs.push_back(nlohmann::json::parse(l)["seq"].get<uint64_t>());
  return seqs;
}

// The order of the members matters: `file` is built from `dir`, and `sink` refers to `log`, so it
// is constructed after the log and destroyed before it.
struct PumpedAnalytics : testing::Test {
  mbtest::TempDir dir;
  std::string file = (std::filesystem::path(dir.Str()) / "analytics-queue.jsonl").string();
  mb::MemorySink log;
  mb::ScopedLogSink sink{log};
  // Sets no collectorUrl, so events stay in the file unless a test names a collector.
  AnalyticsClientOptions Options() const {
    AnalyticsClientOptions o;
    o.queueFile = file;
    o.work = mallowby::WorkMode::Pumped;
    return o;
  }
};

TEST_F(PumpedAnalytics, EventsReachTheFileOnlyWhenTheMainLoopPumpsOrFlushes) {
  AnalyticsClient client(Options());
  client.Send("a", {});
  client.Send("b", {});
  // Gives a writer thread, if one were running, time to write and so be noticed.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(FileLines(file).empty()) << "no writer thread: nothing is written behind the main loop's back";
  mallowby::PumpBackgroundWork();
  EXPECT_EQ(Seqs(FileLines(file)), (std::vector<uint64_t>{1, 2}));
  client.Send("c", {});
  client.Flush();
  EXPECT_EQ(Seqs(FileLines(file)), (std::vector<uint64_t>{1, 2, 3}));
}

TEST_F(PumpedAnalytics, ARefusingCollectorGetsEveryEventOnceInOrderWhenItAcceptsAgain) {
  mbtest::TestCollector collector;
  collector.SetRefusing(true);
  AnalyticsClientOptions o = Options();
  o.collectorUrl = collector.Url();
  o.retryBaseMs = 10;
  o.retryMaxMs = 40;
  // Ten events at no more than four a batch need at least three posts, so order is checked across
  // batches too.
  o.batchMaxEvents = 4;  // several batches
  AnalyticsClient client(o);
  for (int i = 0; i < 10; ++i) client.Send("e", {{"i", i}});
  // Each round pumps once and sleeps at least 5 ms, so the 400 rounds leave ample room for
  // back-offs of 10 to 40 ms.
  for (int i = 0; i < 400 && collector.Refused() < 3; ++i) {
    mallowby::PumpBackgroundWork();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_GE(collector.Refused(), 3) << "the pump retries after the back-off";
  EXPECT_EQ(FileLines(file).size(), 10u) << "nothing refused leaves the file";
  EXPECT_EQ(log.CountContaining("[Analytics] Could not deliver"), 1u) << "one line per streak of failures";

  collector.SetRefusing(false);
  // The test stops pumping here, so the wait has to do the client's work on this thread.
  ASSERT_TRUE(client.WaitUntilDelivered(5000));
  EXPECT_EQ(Seqs(collector.Lines()), (std::vector<uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(FileLines(file).empty());
}

TEST_F(PumpedAnalytics, ShutdownWritesAndDeliversWhatIsQueuedAndLeavesThePump) {
  mbtest::TestCollector collector;
  AnalyticsClientOptions o = Options();
  o.collectorUrl = collector.Url();
  auto client = std::make_unique<AnalyticsClient>(o);
  for (int i = 0; i < 3; ++i) client->Send("e", {{"i", i}});
  // The destructor does the writing and the delivery before it returns, which is why the collector
  // can be read on the next line without waiting.
  client.reset();  // never pumped
  EXPECT_EQ(Seqs(collector.Lines()), (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_TRUE(FileLines(file).empty());
  mallowby::PumpBackgroundWork();  // a client still registered would be used after its end here
}

}  // namespace
