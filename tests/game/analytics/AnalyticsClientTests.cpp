// The analytics client on its own: the queue file's lines, a restart after a kill, the size cap, and
// delivery to a collector that refuses for a while.
#include <gtest/gtest.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "game/platform/AnalyticsClient.h"
#include "tests/game/analytics/TestCollector.h"
#include "tests/support/TempDir.h"

namespace {

using mallowby::AnalyticsClient;
using mallowby::AnalyticsClientOptions;
using mallowby::AnalyticsParams;
using Json = nlohmann::json;

using mbtest::FileLines;

// Json::parse throws on a line that is not valid JSON, so a damaged line fails the calling test
// rather than being passed over.
std::vector<uint64_t> Seqs(const std::vector<std::string>& lines) {
  std::vector<uint64_t> seqs;
  for (const auto& l : lines) seqs.push_back(Json::parse(l)["seq"].get<uint64_t>());
  return seqs;
}

// Both ends are included: Range(1, 3) gives 1, 2, 3. A first above last gives an empty list.
std::vector<uint64_t> Range(uint64_t first, uint64_t last) {
  std::vector<uint64_t> r;
  for (uint64_t i = first; i <= last; ++i) r.push_back(i);
  return r;
}

// The member order matters: file is built from dir, and sink refers to log, so each is declared
// after what it needs and destroyed before it.
struct ClientTest : testing::Test {
  mbtest::TempDir dir;
  std::string file = (std::filesystem::path(dir.Str()) / "analytics-queue.jsonl").string();
  mb::MemorySink log;
  mb::ScopedLogSink sink{log};
  // Sets no collector address; the delivery tests add their own, and the others look only at the
  // queue file.
  AnalyticsClientOptions Options() const {
    AnalyticsClientOptions o;
    o.queueFile = file;
    return o;
  }
};

TEST_F(ClientTest, EachEventIsOneLineWithItsParametersInOrderAndASequenceOfItsSession) {
  AnalyticsClient client(Options());
  client.Send("first", AnalyticsParams{{"z", 1}, {"a", 0.3f}, {"b", true}, {"s", std::string("x\"y")}});
  client.Send("second", {});
  client.Flush();
  const auto lines = FileLines(file);
  ASSERT_EQ(lines.size(), 2u);
  const std::string session = client.Session();
  EXPECT_EQ(session.size(), 32u);
  const Json first = Json::parse(lines[0]);
  // Compared as raw text, because parsing would hide the order of the parameters and the way
  // numbers are written. The cut is made at the time field since time and session differ on each
  // run. Widened to double, 0.3f would print as 0.30000001192092896 instead of 0.3.
  EXPECT_EQ(lines[0].substr(0, lines[0].find(",\"time\"")),
            R"({"name":"first","params":{"z":1,"a":0.3,"b":true,"s":"x\"y"})")
      << "parameters keep their order, a float is its shortest decimal";
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  // A minute of tolerance in milliseconds, enough to catch a wrong unit or epoch without failing
  // on a slow machine.
  EXPECT_NEAR(static_cast<double>(first["time"].get<int64_t>()), static_cast<double>(now), 60000.0);
  EXPECT_EQ(first["session"], session);
  EXPECT_EQ(Seqs(lines), (std::vector<uint64_t>{1, 2}));
  EXPECT_EQ(Json::parse(lines[1])["params"], Json::object());

  AnalyticsClient next(Options());
  EXPECT_NE(next.Session(), session) << "a session id per launch";
}

TEST_F(ClientTest, TheQueueSurvivesARestartAndSkipsATornLastLineAndForeignLines) {
  {
    AnalyticsClient client(Options());
    for (int i = 0; i < 3; ++i) client.Send("kept", {{"i", i}});
  }  // a clean end flushes what is queued
  ASSERT_EQ(FileLines(file).size(), 3u);
  {
    std::ofstream out(file, std::ios::app);
    // The two bad lines differ in their ending. The foreign one is complete, with its newline, and
    // is counted in the "Skipped 1 lines" message; the torn one has no newline and gets a message
    // of its own.
    out << "not an event\n" << R"({"name":"torn","params":{"lev)";  // a kill in the middle of a write
  }
  AnalyticsClient client(Options());
  EXPECT_EQ(log.CountContaining("[Analytics] Skipped a torn event at the end of"), 1u);
  EXPECT_EQ(log.CountContaining("[Analytics] Skipped 1 lines of"), 1u);
  client.Send("after", {});
  client.Flush();
  const auto lines = FileLines(file);
  // Three kept events and the new one: both bad lines are gone from the file, and the new event
  // was not glued onto the torn tail.
  ASSERT_EQ(lines.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Json::parse(lines[i])["params"]["i"], i);
  const Json last = Json::parse(lines[3]);
  EXPECT_EQ(last["name"], "after");
  EXPECT_EQ(last["seq"], 1) << "the new session counts from 1";
  EXPECT_EQ(last["session"], client.Session());
}

TEST_F(ClientTest, TheCapDropsTheOldestEventsWithOneLineSayingHowMany) {
  AnalyticsClientOptions o = Options();
  o.maxQueueBytes = 4000;
  AnalyticsClient client(o);
  // One byte more than the encoded line, for its newline. With a 32-character session this sample
  // takes 106 bytes.
  const size_t lineBytes = AnalyticsClient::EncodeLine("e", {{"i", 10}}, 1718000000000, client.Session(), 10).size() + 1;
  // 4000 / 106 is 37, so 40 events are sent. They come to about 4200 bytes, enough to pass the
  // cap, but too little to refill the queue and pass it a second time after the drop.
  const int count = static_cast<int>(4000 / lineBytes) + 3;  // passes the cap once
  for (int i = 0; i < count; ++i) client.Send("e", {{"i", i}});
  client.Flush();
  const auto entries = log.Entries();
  std::vector<std::string> capLines;
  for (const auto& e : entries)
    if (e.line.find("[Analytics] The queue passed 4000 bytes: dropped the ") != std::string::npos) capLines.push_back(e.line);
  ASSERT_EQ(capLines.size(), 1u);
  const std::string& capLine = capLines[0];
  // 12 is the length of "dropped the ", so at points to the first digit. stoull then stops at the
  // first character that is not a digit.
  const size_t at = capLine.find("dropped the ") + 12;
  const uint64_t dropped = std::stoull(capLine.substr(at));
  const auto lines = FileLines(file);
  EXPECT_GT(dropped, 0u);
  // Sequence numbers start at 1, so if n events were dropped the file must begin at n + 1 and run
  // without a gap to the last one sent.
  EXPECT_EQ(Seqs(lines), Range(dropped + 1, static_cast<uint64_t>(count))) << "the oldest go, the newest stay";
  EXPECT_LE(std::filesystem::file_size(file), 4000u);
}

TEST_F(ClientTest, ARefusingCollectorGetsEveryEventOnceInOrderWhenItAcceptsAgain) {
  mbtest::TestCollector collector;
  // Set before the client exists, so its very first delivery is refused.
  collector.SetRefusing(true);
  AnalyticsClientOptions o = Options();
  o.collectorUrl = collector.Url();
  // Short delays, so that several retries fit into the two seconds the loop below allows.
  o.retryBaseMs = 10;
  o.retryMaxMs = 80;
  // Thirty events need at least five batches of this size, so order and single delivery are
  // checked across batch boundaries.
  o.batchMaxEvents = 7;  // several batches
  AnalyticsClient client(o);
  for (int i = 0; i < 30; ++i) {
    client.Send("e", {{"i", i}});
    // Flushes after events 10, 20 and 30, so events join the queue in several writes while
    // deliveries may already be failing.
    if (i % 10 == 9) client.Flush();
  }
  for (int i = 0; i < 400 && collector.Refused() < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // At least three refusals are needed for the log check below to mean something: they must share
  // a single line.
  ASSERT_GE(collector.Refused(), 3);
  EXPECT_EQ(FileLines(file).size(), 30u) << "nothing refused leaves the file";
  EXPECT_EQ(log.CountContaining("[Analytics] Could not deliver"), 1u) << "one line per streak of failures";

  collector.SetRefusing(false);
  ASSERT_TRUE(client.WaitUntilDelivered(10000));
  EXPECT_EQ(Seqs(collector.Lines()), Range(1, 30));
  EXPECT_TRUE(FileLines(file).empty());
  EXPECT_EQ(log.CountContaining("[Analytics] The collector accepts events again"), 1u);
}

// A collector that is down (nothing listens: every connection is refused) and comes up later.
TEST_F(ClientTest, ACollectorThatIsDownGetsEveryEventOnceInOrderWhenItComesUp) {
  uint16_t port = 0;
  ::close(mbtest::ListenOnLoopback(port));  // a free port with nothing listening on it
  AnalyticsClientOptions o = Options();
  // Written by hand because the collector that will own this address is created only further down.
  o.collectorUrl = "http://127.0.0.1:" + std::to_string(port) + "/events";
  o.retryBaseMs = 10;
  o.retryMaxMs = 80;
  o.batchMaxEvents = 7;
  AnalyticsClient client(o);
  for (int i = 0; i < 20; ++i) client.Send("e", {{"i", i}});
  client.Flush();
  for (int i = 0; i < 400 && log.CountContaining("[Analytics] Could not deliver") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(log.CountContaining("[Analytics] Could not deliver"), 1u);
  EXPECT_EQ(FileLines(file).size(), 20u) << "nothing undelivered leaves the file";

  // Takes the same port the client has been trying, so the client's own retries find it without
  // any new set-up.
  mbtest::TestCollector collector(port);
  ASSERT_TRUE(client.WaitUntilDelivered(10000));
  EXPECT_EQ(Seqs(collector.Lines()), Range(1, 20));
  EXPECT_TRUE(FileLines(file).empty());
}

// An event's line written directly is the JSON library's line for the same event: every kind of
// byte in names, keys and texts (bad UTF-8 repaired as the library repairs it), floats of every
// shape, and a key given twice (its first place, its last value).
TEST(AnalyticsLine, IsTheJsonLibrarysLine) {
  // Builds the expected line through the JSON library. The ordered type keeps keys in the order
  // they were first inserted, which the plain one would sort.
  auto reference = [](const std::string& name, const AnalyticsParams& params, int64_t timeMs,
                      const std::string& session, uint64_t seq) {
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& entry : params) {
      const std::string& key = entry.first;
      std::visit(
          [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, float>) {
              // The last byte is held back from to_chars to leave room for the terminator that
              // strtod needs.
              char buf[32];
              auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, v);
              *end = '\0';
              // Going through the shortest text turns 0.1f into the double 0.1, where a direct
              // conversion would give 0.10000000149011612. Infinity and NaN survive the round trip
              // and are written by the library as null.
              p[key] = std::strtod(buf, nullptr);
            } else {
              p[key] = v;
            }
          },
          entry.second);
    }
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["name"] = name;
    line["params"] = std::move(p);
    line["time"] = timeMs;
    line["session"] = session;
    line["seq"] = seq;
    // Characters beyond ASCII are left as they are rather than escaped, and invalid UTF-8 is
    // replaced; with the library's default handler dump would throw on it.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  // The text with a zero byte inside is given an explicit length, because a plain literal would
  // end at that byte.
  const std::string texts[] = {
      "",
      "plain",
      "quote \" backslash \\ slash /",
      std::string("controls \b\f\n\r\t \x01\x1f \x7f", 20),
      std::string("zero \0 inside", 13),
      "two-byte \xC3\xA9, three-byte \xE2\x82\xAC, four-byte \xF0\x9F\x8D\xAC",
      "lone continuation \x80",
      "overlong \xC0\x80",
      "surrogate \xED\xA0\x80",
      "past the last code point \xF4\x90\x80\x80",
      "cut short \xE2\x82",
  };
  const float inf = std::numeric_limits<float>::infinity();
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    // "level" appears twice, so the line must hold -7 in the first position. Each text is used
    // both as a value and inside a key, since keys need the same escaping.
    const AnalyticsParams params = {{"level", 3},       {"text", t},          {"ratio", 0.1f},  {"big", 3.4e38f},
                                    {"cleared", true},  {"level", -7},        {"none", inf},    {"nan", std::nanf("")},
                                    {"tiny", 1e-7f},    {"whole", 100.0f},    {"key " + t, false}};
    for (const std::string& name : {std::string("level_complete"), "name " + t}) {
      // Starts out non-empty to show that AppendLine adds to the string and leaves what it already
      // holds.
      std::string out = "kept:";
      AnalyticsClient::AppendLine(name, params, 1718000000123, "session-" + t, 42, out);
      EXPECT_EQ(out, "kept:" + reference(name, params, 1718000000123, "session-" + t, 42));
      // EncodeLine must agree with the library too, here with a negative time and a sequence of
      // zero.
      EXPECT_EQ(AnalyticsClient::EncodeLine(name, params, -5, "s", 0), reference(name, params, -5, "s", 0));
    }
  }
}

}  // namespace
