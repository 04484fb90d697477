// The game's reports as the events they become, and a whole game session delivered to a collector.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/PlayManager.h"
#include "game/services/LogManager.h"
#include "tests/game/analytics/TestCollector.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::LogManager;
using mbtest::GameWorld;
using mbtest::TempDir;
using Json = nlohmann::json;

using mbtest::FileLines;

// Checks what analytics leaves a booted game at two points: the queue file on disk and an HTTP
// collector. The first test walks a table of reports and flushes the client around each one, so
// that a new line in the file can belong to that report alone. The second plays two sessions over
// one data directory and compares the events that arrived with the calls found in each game's log.
// Its client options go through a static hook, which is set before a game is built and cleared at
// the end.
std::string QueueFile(const GameWorld& game) {
  return (std::filesystem::path(game.DataDirectory()) / LogManager::kQueueFile).string();
}

// One entry of the table. `call` just labels a failure through SCOPED_TRACE; `send` makes the
// report through the Analytics interface, so a generic lambda is enough for each row.
struct Row {
  const char* call;
  std::function<void(mallowby::Analytics&)> send;
  const char* name;    // null: no event
  const char* params;  // the parameters' JSON text, in the order sent
};

// Every report of the game, with the event it sends byte for byte. The current level is 0, so the
// reports that send the current level rather than their argument show it.
TEST(LogManagerEvents, EveryReportSendsItsEventNameAndParametersExactly) {
  // Several rows pin down results that the call does not suggest: RetryGame(7) and TwiceCoin(7)
  // report level 0 while ContinueGame(3) reports 3, GotCoin(500) sends no amount, and SizeUp goes
  // out as "remove_ad". The 0.3f row requires the text 0.3, not the longer decimal that the float
  // gives once widened to double.
  const std::vector<Row> rows = {
      {"GameStart", [](auto& a) { a.GameStart(); }, "game_start", "{}"},
      {"LevelStart", [](auto& a) { a.LevelStart(2); }, "level_start", R"({"level_index":2})"},
      {"LevelComplete at 4, rate 3, 2 stars", [](auto& a) { a.LevelComplete(4, 3, 2); }, "level_complete",
       R"({"level_index":4,"bonus_rate":3,"Star":2})"},
      {"LevelFail half-way", [](auto& a) { a.LevelFail(1, 0.5f); }, "level_fail",
       R"({"level_index":1,"progress_rate":0.5})"},
      {"LevelFail at 0.3", [](auto& a) { a.LevelFail(1, 0.3f); }, "level_fail",
       R"({"level_index":1,"progress_rate":0.3})"},
      {"TutorialStart", [](auto& a) { a.TutorialStart(); }, "tutorial_start", "{}"},
      {"TutorialComplete", [](auto& a) { a.TutorialComplete(); }, "tutorial_complete", "{}"},
      {"ContinueGame", [](auto& a) { a.ContinueGame(3); }, "level_continue", R"({"CurrentLevel":3})"},
      {"RetryGame", [](auto& a) { a.RetryGame(7); }, "level_retry", R"({"CurrentLevel":0})"},
      {"NextGame", [](auto& a) { a.NextGame(3); }, "next", R"({"CurrentLevel":3})"},
      {"TwiceCoin", [](auto& a) { a.TwiceCoin(7); }, "get_twice", R"({"CurrentLevel":0})"},
      {"EarnCoin", [](auto& a) { a.EarnCoin(); }, "earn_coin", "{}"},
      {"GotCoin", [](auto& a) { a.GotCoin(500); }, "got_coin", "{}"},
      {"PlayGacha", [](auto& a) { a.PlayGacha(1000); }, "play_gacha", "{}"},
      {"SelectCharacter", [](auto& a) { a.SelectCharacter("Cat"); }, "select_character", "{}"},
      {"SizeUp", [](auto& a) { a.SizeUp(5, 1200); }, "remove_ad", R"({"player_size":5,"cost":1200})"},
      {"ShowRoulette", [](auto& a) { a.ShowRoulette(); }, "show_roulette", "{}"},
      {"SpinRoulette", [](auto& a) { a.SpinRoulette(4); }, "spin_roulette", R"({"roulette_counter":4})"},
      {"AdOffer", [](auto& a) { a.AdOffer(true, "EarnCoin"); }, "ad_offer",
       R"({"rewarded":true,"network":"test","placement_id":"EarnCoin"})"},
      {"AdOffer without a placement", [](auto& a) { a.AdOffer(false, ""); }, "ad_offer",
       R"({"rewarded":false,"network":"test"})"},
      {"AdStart", [](auto& a) { a.AdStart(false, "Interstitial"); }, "ad_start",
       R"({"rewarded":false,"network":"test","placement_id":"Interstitial"})"},
      {"AdComplete", [](auto& a) { a.AdComplete(true, "GameOver"); }, "ad_complete",
       R"({"rewarded":true,"network":"test","placement_id":"GameOver"})"},
      {"ABTest", [](auto& a) { a.ABTest("B"); }, "ab_test", R"({"test_variant_name":"B"})"},
      {"ABTest with an empty name", [](auto& a) { a.ABTest(""); }, "ab_test", R"({"test_variant_name":""})"},
      {"SetPropertySize", [](auto& a) { a.SetPropertySize(5); }, nullptr, nullptr},
      {"SetPropertyCharacter", [](auto& a) { a.SetPropertyCharacter("Cat"); }, nullptr, nullptr},
  };
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  LogManager* logs = LogManager::Instance();
  ASSERT_NE(logs, nullptr);
  ASSERT_NE(logs->Client(), nullptr);
  const std::string file = QueueFile(game);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    // Writes out whatever is already queued, so that the count taken next does not miss an event
    // that would later be blamed on this row.
    logs->Client()->Flush();
    const size_t before = FileLines(file).size();
    row.send(*logs);
    logs->Client()->Flush();
    const auto lines = FileLines(file);
    // The second flush has already run, so an event sent by mistake would show up as an extra line
    // here.
    if (!row.name) {
      EXPECT_EQ(lines.size(), before) << "sends nothing";
      continue;
    }
    // Has to stop the test on failure: with no new line, lines.back() would be an earlier row's
    // event, or undefined on an empty file.
    ASSERT_EQ(lines.size(), before + 1);
    // ordered_json keeps the keys as they were sent. Plain json sorts them, so level_complete
    // would dump as {"Star":2,"bonus_rate":3,"level_index":4} and never match the row.
    const auto event = nlohmann::ordered_json::parse(lines.back());
    EXPECT_EQ(event["name"], row.name);
    EXPECT_EQ(event["params"].dump(), row.params);
  }
}

// Names of the collector's events of one session, in seq order, checked to be 1, 2, 3, ...
testing::AssertionResult OnceInOrder(const std::vector<Json>& events) {
  // The sessions met so far, in order of arrival; the last one is the session being counted.
  std::vector<std::string> sessions;
  uint64_t expected = 0;
  for (const Json& e : events) {
    const std::string session = e["session"];
    // A new session id restarts the count at 1, and an id met earlier may not return: A1 A2 B1
    // passes, while A1 B1 A2 fails at its third event. The first event always enters here, so the
    // initial 0 in `expected` is never compared.
    if (sessions.empty() || sessions.back() != session) {
      for (const auto& s : sessions)
        if (s == session) return testing::AssertionFailure() << "session " << session << " comes back later";
      sessions.push_back(session);
      expected = 1;
    }
    // Catches repeats as well as gaps: 1, 2, 2 fails where 3 was due, and 1, 3 fails where 2 was
    // due.
    if (e["seq"] != expected)
      return testing::AssertionFailure() << "seq " << e["seq"] << " where " << expected << " was due";
    ++expected;
  }
  // An empty list, or a session that lost its last events, also gets this far; the comparison of
  // names in the test below covers those cases.
  return testing::AssertionSuccess();
}

// Two launches of the game against one collector, which refuses during the first: the first
// launch's events wait in the queue file and arrive with the second's, every one once and in order.
TEST(AnalyticsFlow, TwoLaunchesReachTheCollectorOnceInOrderThoughItRefusedTheFirst) {
  // Declared ahead of both games so that it is still listening while each of them shuts down.
  mbtest::TestCollector collector;
  collector.SetRefusing(true);
  LogManager::SetClientOptionsForTesting([&](mallowby::AnalyticsClientOptions& o) {
    o.collectorUrl = collector.Url();
    // A short back-off lets several attempts fit into the wait loop below.
    o.retryBaseMs = 10;
    o.retryMaxMs = 50;
  });
  // Shared by both launches: the second one finds the queue file that the first one left here.
  TempDir dir;
  std::vector<std::string> reported;  // the event names of the "[Analytics] <call> ..." lines
  // Reads the log held by the GameWorld, so it has to run before that game goes out of scope.
  auto collect = [&](const GameWorld& game) {
    for (const auto& e : const_cast<GameWorld&>(game).Log().Entries()) {
      const size_t at = e.line.find("[Analytics] ");
      // The tag is 12 characters long, so at + 12 is the first character after it. A lower-case
      // letter there marks a reported call; client messages such as "Could not deliver" start with
      // a capital and are skipped.
      if (at == std::string::npos || !std::islower(static_cast<unsigned char>(e.line[at + 12]))) continue;
      // Takes the word up to the next space: with the tag at 0 and "level_start 2" behind it, the
      // space is at 23 and 23 - 0 - 12 gives 11 characters. Without a space the count is huge and
      // substr takes the rest of the line.
      std::string call = e.line.substr(at + 12, e.line.find(' ', at + 12) - at - 12);
      // The log says level_next for the event that is sent as "next".
      reported.push_back(call == "level_next" ? "next" : call);
    }
  };
  // An ASSERT in a lambda returns from the lambda alone, so the test itself goes on after a
  // failure in here.
  auto play = [&](GameWorld& game) {
    ASSERT_TRUE(game.BootToMenu());
    game.Tap({540, 700});
    ASSERT_EQ(game.State(), mallowby::GameState::Playing);
    // Ends the run directly rather than by playing on; the last check of the test expects a
    // level_fail among the events.
    mallowby::PlayManager::Instance()->EndGame();
    game.StepFrames(5);
  };
  {
    GameWorld game(dir.Str());
    play(game);
    // Two refusals show that the client tried again after the first. The loop gives up after 400
    // rounds of at least 5 ms, so a client that never posts fails the test instead of hanging it.
    for (int i = 0; i < 400 && collector.Refused() < 2; ++i) {
      game.StepFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(collector.Refused(), 2);
    collect(game);
  }
  // The first game has been destroyed by now, so an attempt made during its shutdown was refused
  // too. Accepting any earlier could let its events through before the second launch.
  EXPECT_TRUE(collector.Lines().empty());
  collector.SetRefusing(false);
  {
    GameWorld game(dir.Str());
    play(game);
    // Waits while the game is still running, so that delivery is not left to its shutdown.
    ASSERT_TRUE(LogManager::Instance()->Client()->WaitUntilDelivered(10000));
    collect(game);
  }
  // The hook outlives this test, so it is cleared to keep later tests in the process from posting
  // to this collector.
  LogManager::SetClientOptionsForTesting({});

  std::vector<Json> events;
  for (const auto& line : collector.Lines()) events.push_back(Json::parse(line));
  EXPECT_TRUE(OnceInOrder(events));
  std::vector<std::string> names;
  for (const Json& e : events) names.push_back(e["name"]);
  EXPECT_EQ(names, reported) << "every report arrives, once, in order";
  EXPECT_NE(std::find(names.begin(), names.end(), "level_fail"), names.end());
}

}  // namespace
