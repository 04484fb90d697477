/*
 * Checks how game settings reach a client: from a server or a local file, else from a cache file,
 * else from the defaults handed to the getters. Many tests build options with Options(), run a
 * fetch to its end with FetchWith(), then compare the reported origin, the typed values, the cache
 * file and the captured log lines. Others place a document straight into a client and look at how
 * its values are read. GoogleTest builds the fixture anew for each test, so the server and the log
 * are not shared between tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "game/persistence/RemoteSettings.h"
#include "game/platform/RemoteConfigClient.h"
#include "tests/support/GameWorld.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;
using mallowby::ConfigOrigin;
using mallowby::RemoteConfigClient;
using mallowby::RemoteConfigOptions;
using mallowby::RemoteSettings;

namespace {

class RemoteConfigTest : public ::testing::Test {
 protected:

  // The limits are small so that tests can exceed them cheaply: a reply held back past 800 ms, or
  // a value of 10000 characters against 4096 bytes. The cache name is repeated in Cache() and in
  // the tests, so a change here must be made there too.
  RemoteConfigOptions Options(const std::string& source) {
    RemoteConfigOptions o;
    o.source = source;
    o.environmentId = "development";
    o.cacheFile = (dir / "remote-settings.json").string();
    o.connectTimeoutMs = 500;
    o.totalTimeoutMs = 800;
    o.maxBytes = 4096;
    return o;
  }
  // Fetches and polls like the boot screen does, returning the reported origin.
  ConfigOrigin FetchWith(RemoteConfigClient& c, RemoteConfigOptions o, double* seconds = nullptr) {
    int reports = 0;
    ConfigOrigin origin{};
    auto start = std::chrono::steady_clock::now();
    // The callback writes to locals by reference, so this function must not return before the
    // report has come.
    c.Fetch(std::move(o), [&](ConfigOrigin r) {
      ++reports;
      origin = r;
    });
    // The loop has no limit of its own; it relies on the client completing within its time-outs.
    // The short sleep keeps it from spinning.
    while (!c.Completed()) {
      c.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One more poll after completion: whatever it does, the count of reports must end at exactly
    // one.
    c.Poll();
    EXPECT_EQ(reports, 1);
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return origin;
  }

  // A missing cache file reads as an empty string here, so a test that must tell missing from
  // empty asks fs::exists instead.
  std::string Cache() {
    std::ifstream in(dir / "remote-settings.json");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // The order of these members matters: dir is built from tmp, and scope refers to log.
  // Destruction runs in reverse, so the scope ends while the sink it refers to still exists.
  mbtest::TempDir tmp;
  fs::path dir{tmp.Str()};
  mbtest::LocalHttpServer server;
  mb::MemorySink log;
  mb::ScopedLogSink scope{log};
};

// The two literals join into one line of JSON with no line break between them. Tests compare the
// cache with this text byte for byte.
constexpr const char* kDoc =
    R"({"TestKey":"hello","interstitial_span_sec":30,"interstitial_freq":0.5,"tutorial_on":false,)"
    R"("scene_names":{"sceneNames":["Level2","Level1"]}})";

}  // namespace

TEST_F(RemoteConfigTest, AFreshDocumentIsReadByTypeAndCachedForTheNextStart) {
  server.Set("/config", {200, kDoc, 0});
  {
    // The inner scope destroys this client before the second one starts, so what the second one
    // reads can come only from the cache file.
    RemoteConfigClient c;
    EXPECT_EQ(FetchWith(c, Options(server.Url("/config"))), ConfigOrigin::Remote);
    EXPECT_NE(server.LastRequestLine().find("environment=development"), std::string::npos);
    EXPECT_EQ(c.GetString("TestKey", ""), "hello");
    // The fallbacks here differ from the document's values (60 against 30, 1 against 0.5, true
    // against false), so a getter that merely returned its fallback would fail.
    EXPECT_EQ(c.GetInt("interstitial_span_sec", 60), 30);
    EXPECT_FLOAT_EQ(c.GetFloat("interstitial_freq", 1), 0.5f);
    EXPECT_FALSE(c.GetBool("tutorial_on", true));
    EXPECT_EQ(c.GetJson("scene_names", "{}"), R"({"sceneNames":["Level2","Level1"]})");
    EXPECT_EQ(c.GetInt("missing", 7), 7);
  }
  // Offline later: the cache applies.
  server.Set("/config", {500, "", 0});
  RemoteConfigClient again;
  EXPECT_EQ(FetchWith(again, Options(server.Url("/config"))), ConfigOrigin::Cached);
  EXPECT_EQ(again.GetString("TestKey", ""), "hello");
}

// Every failing source: cache if any, else defaults; the boot never waits past the time-out.
TEST_F(RemoteConfigTest, FailedFetchesFallBackToTheCacheThenToDefaults) {
  server.Set("/slow", {200, kDoc, 1500});
  server.Set("/broken", {200, "{not json", 0});
  server.Set("/array", {200, "[1,2,3]", 0});
  // The value alone is 10000 characters, well over the 4096 bytes that Options() allows.
  server.Set("/huge", {200, "{\"a\":\"" + std::string(10000, 'x') + "\"}", 0});
  server.Set("/deep", {200, std::string(40, '[') + std::string(40, ']'), 0});
  // The body is a good document, so the 404 status alone has to rule it out.
  server.Set("/status", {404, kDoc, 0});
  for (const char* path : {"/slow", "/broken", "/array", "/huge", "/deep", "/status"}) {
    SCOPED_TRACE(path);
    // A cache file here would turn the expected Default into Cached.
    fs::remove(dir / "remote-settings.json");
    RemoteConfigClient c;
    double seconds = 0;
    EXPECT_EQ(FetchWith(c, Options(server.Url(path)), &seconds), ConfigOrigin::Default);
    // The bound is well above the 800 ms time-out, which leaves room for a slow machine while
    // still catching a fetch that hangs.
    EXPECT_LT(seconds, 2.0);
    EXPECT_EQ(c.GetString("TestKey", "dflt"), "dflt");
  }
  // With a good cache, a broken document leaves the cache in use.
  std::ofstream(dir / "remote-settings.json") << kDoc;
  RemoteConfigClient c;
  EXPECT_EQ(FetchWith(c, Options(server.Url("/broken"))), ConfigOrigin::Cached);
  EXPECT_EQ(c.GetString("TestKey", ""), "hello");
}

TEST_F(RemoteConfigTest, NoAddressMeansDefaultsAndALocalFileStandsInForTheServer) {
  RemoteConfigClient none;
  EXPECT_EQ(FetchWith(none, Options("")), ConfigOrigin::Default);
  // The temporary stream is destroyed at the end of the statement, so the file is closed and
  // complete before the client opens it.
  std::ofstream(dir / "dev.json") << kDoc;
  RemoteConfigClient file;
  // A local file reports the same origin as a server, so code that looks at the origin need not
  // know which of the two was used.
  EXPECT_EQ(FetchWith(file, Options((dir / "dev.json").string())), ConfigOrigin::Remote);
  EXPECT_EQ(file.GetInt("interstitial_span_sec", 0), 30);
}

TEST_F(RemoteConfigTest, AValueOfTheWrongTypeReadsAsTheDefaultWithOneLogLine) {
  RemoteConfigClient c;
  std::string error;
  ASSERT_TRUE(c.SetDocumentForTesting(R"({"roulette_freq":"four","tutorial_on":1,"ratio":2})", error));
  EXPECT_EQ(c.GetInt("roulette_freq", 4), 4);
  // The read is repeated on purpose: the count below then shows that a wrong type is logged once
  // for the key, not once for each read.
  EXPECT_EQ(c.GetInt("roulette_freq", 4), 4);
  // The stored 1 is not accepted as a bool. The result would be true either way, so it is the log
  // count below that shows the default was used.
  EXPECT_TRUE(c.GetBool("tutorial_on", true));
  EXPECT_FLOAT_EQ(c.GetFloat("ratio", 1), 2.0f);  // an integer is a number
  EXPECT_EQ(log.CountContaining("\"roulette_freq\" is not an int"), 1u);
  EXPECT_EQ(log.CountContaining("\"tutorial_on\" is not a bool"), 1u);
}

TEST_F(RemoteConfigTest, SceneNamesKeepOnlyOurOwnScenes) {
  mbtest::GameWorld game;  // the session whose client the remote settings read
  // Level3 is in the built-in list but fails this check, so a fallback to the full list cannot be
  // mistaken for a filtered result.
  auto isScene = [](const std::string& n) { return n == "Level1" || n == "Level2"; };
  const std::vector<std::string> builtIn = {"Level1", "Level2", "Level3"};
  // In the first case Level2 and Level1 pass while the path and the number 7 are dropped, so the
  // document's order is kept. When no entry passes, or the list is missing or malformed, the
  // built-in list comes back whole.
  struct Case {
    const char* doc;
    std::vector<std::string> expected;
  } cases[] = {
      {R"({"scene_names":{"sceneNames":["Level2","../../etc/passwd","Level1",7]}})", {"Level2", "Level1"}},
      {R"({"scene_names":{"sceneNames":["Nope"]}})", builtIn},
      {R"({"scene_names":{"sceneNames":[]}})", builtIn},
      {R"({"scene_names":{}})", builtIn},
      {R"({"scene_names":"not json"})", builtIn},
      {R"({})", builtIn},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.doc);
    std::string error;
    // The cases share one client, and each document replaces the one before it; otherwise the last
    // case, an empty object, would still show earlier names.
    ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(k.doc, error)) << error;
    EXPECT_EQ(mallowby::RemoteSettings::SceneNames(isScene, builtIn), k.expected);
  }
  EXPECT_TRUE(log.Contains("Skipping \"../../etc/passwd\""));
  // A string value is parsed on its own, so the document's depth limit does not cover it.
  const std::string deep = "{\\\"sceneNames\\\":[" + std::string(200000, '[') + std::string(200000, ']') + "]}";
  std::string error;
  // The outer document is one object holding one string, so it is accepted. The 200000 nested
  // brackets are met when SceneNames parses that string, and the outcome must be the built-in
  // list, not an exhausted stack.
  ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(R"({"scene_names":")" + deep + "\"}", error));
  EXPECT_EQ(mallowby::RemoteSettings::SceneNames(isScene, builtIn), builtIn);
}

// A fetched document is judged against the game's catalogue before it replaces the cache: one with
// nothing usable leaves the last good cache in use, as a failed fetch does.
TEST_F(RemoteConfigTest, ADocumentWithNothingUsableKeepsTheCacheAndOneWithAnythingUsableIsCached) {
  mb::AssetRegistry assets("");
  for (const char* scene : {"Boot", "Manager", "Level1"}) assets.AddSceneText(scene, "{}");
  // A document is refused when it has keys but no usable value, so one good value beside a bad one
  // is enough, and an empty object is accepted. With five unknown keys the reason spells out three
  // and ends with "and 2 more".
  struct Case {
    const char* doc;
    bool used;
    const char* logged;  // refused: part of the one line that says why
    // What TestKey reads as afterwards: "hello" can come only from the cached kDoc, while an empty
    // result means the fetched document is in force and lacks the key.
    const char* testKey;
  } cases[] = {
      {R"({"tutorial_on":1,"roulette_freq":"four","interstitial_freq":"0.5"})", false, "\"tutorial_on\" is not a bool",
       "hello"},
      {R"({"interstitial_span_sec":4294967295,"interstitial_freq":1e300})", false, "is not an int", "hello"},
      {R"({"unknown":true})", false, "\"unknown\" is not a key of this game", "hello"},
      {R"({"a":1,"b":2,"c":3,"d":4,"e":5})", false, "; and 2 more", "hello"},
      {R"({"scene_names":{"sceneNames":["Boot","Manager","Nope",7]}})", false, "\"scene_names\" holds nothing",
       "hello"},
      {R"({"scene_names":"not json"})", false, "\"scene_names\" holds nothing", "hello"},
      {R"({"scene_names":{"sceneNames":[]}})", false, "\"scene_names\" holds nothing", "hello"},
      {R"({})", true, nullptr, ""},
      {R"({"tutorial_on":1,"TestKey":"new"})", true, nullptr, "new"},
      {R"({"scene_names":"{\"sceneNames\":[\"Nope\",\"Level1\"]}"})", true, nullptr, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.doc);
    // Written again for each case, because an accepted document replaces the cache.
    std::ofstream(dir / "remote-settings.json") << kDoc;
    server.Set("/config", {200, k.doc, 0});
    log.Clear();
    RemoteConfigClient c;
    const ConfigOrigin origin = FetchWith(c, RemoteSettings::WithDocumentCheck(Options(server.Url("/config")), assets));
    EXPECT_EQ(origin, k.used ? ConfigOrigin::Remote : ConfigOrigin::Cached);
    // An accepted document is cached exactly as received, not written out again from its parsed
    // form.
    EXPECT_EQ(Cache(), k.used ? std::string(k.doc) : std::string(kDoc));
    EXPECT_EQ(c.GetString("TestKey", ""), k.testKey);
    EXPECT_EQ(log.CountContaining("Not using the fetched settings"), k.used ? 0u : 1u);
    // A refused document did arrive, so it must not also be logged as a failed fetch.
    EXPECT_FALSE(log.Contains("Fetch failed"));
    if (k.logged) {
      EXPECT_EQ(log.CountContaining(k.logged), 1u);
    }
  }
  // With no cache, a refused document leaves the defaults, and still no cache.
  fs::remove(dir / "remote-settings.json");
  server.Set("/config", {200, R"({"unknown":true})", 0});
  log.Clear();
  RemoteConfigClient c;
  EXPECT_EQ(FetchWith(c, RemoteSettings::WithDocumentCheck(Options(server.Url("/config")), assets)),
            ConfigOrigin::Default);
  EXPECT_FALSE(fs::exists(dir / "remote-settings.json"));
  EXPECT_EQ(log.CountContaining("Not using the fetched settings (no value is usable: \"unknown\" is not a key of "
                                "this game); the defaults apply"),
            1u);
}

// A cache that exists but cannot be used is reported, not passed over in silence.
TEST_F(RemoteConfigTest, ACacheThatCannotBeReadIsReportedInOneLine) {
  // The 404 makes the client turn to its cache, which is the part under test.
  server.Set("/status", {404, "", 0});
  const fs::path cache = dir / "remote-settings.json";
  // The first case writes over 5000 bytes, which shows that the 4096-byte limit covers the cache
  // file as well as replies.
  struct Case {
    const char* name;
    std::function<void()> make;
  } cases[] = {
      {"larger than the limit", [&] { std::ofstream(cache) << "{\"TestKey\":\"" << std::string(5000, 'x') << "\"}"; }},
      {"a directory", [&] { fs::create_directories(cache); }},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // One case leaves a directory at this path, hence remove_all.
    fs::remove_all(cache);
    k.make();
    log.Clear();
    RemoteConfigClient c;
    EXPECT_EQ(FetchWith(c, Options(server.Url("/status"))), ConfigOrigin::Default);
    EXPECT_EQ(log.CountContaining("Ignoring the cached settings: unable to read " + cache.string()), 1u);
  }
}

// Integers past int and numbers past float are not silently wrapped or made infinite.
TEST_F(RemoteConfigTest, NumbersBeyondTheirTypeReadAsTheDefault) {
  RemoteConfigClient c;
  std::string error;
  ASSERT_TRUE(c.SetDocumentForTesting(R"({"u64":18446744073709551615,"big":3000000000,"min":-2147483648,)"
                                      R"("neg":-30,"huge":1e300,"tiny":-1e39,"frac":0.25})",
                                      error));
  // Both values lie above the largest int, 2147483647, so they give the default 60. The next key
  // holds exactly the lowest int and must still be read.
  EXPECT_EQ(c.GetInt("u64", 60), 60);
  EXPECT_EQ(c.GetInt("big", 60), 60);
  EXPECT_EQ(c.GetInt("min", 60), std::numeric_limits<int>::min());
  EXPECT_EQ(c.GetInt("neg", 60), -30);
  // A float ends near 3.4e38 in either direction, so 1e300 and -1e39 both fall outside it and give
  // the default 1.
  EXPECT_FLOAT_EQ(c.GetFloat("huge", 1), 1.0f);
  EXPECT_FLOAT_EQ(c.GetFloat("tiny", 1), 1.0f);
  EXPECT_FLOAT_EQ(c.GetFloat("frac", 1), 0.25f);
  EXPECT_EQ(log.CountContaining("is not an int"), 2u);
  EXPECT_EQ(log.CountContaining("is not a number"), 2u);
}

// Outside text in a log line stays on that line: a remote scene name cannot print a forged line, and
// a zero byte neither cuts the line short nor makes the client open another file than the one named.
TEST_F(RemoteConfigTest, OutsideTextCannotForgeOrCutALogLine) {
  mbtest::GameWorld game;  // the session whose client the remote settings read
  auto isScene = [](const std::string& n) { return n == "Level1"; };
  std::string error;
  // In the raw literal the line break and the zero byte are still JSON escapes; they become real
  // characters when the document is parsed.
  ASSERT_TRUE(RemoteSettings::Client().SetDocumentForTesting(
      R"({"scene_names":{"sceneNames":["x\nerror: forged","Lev\u0000el9","Level1"]}})", error))
      << error;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(RemoteSettings::SceneNames(isScene, {}), std::vector<std::string>{"Level1"});
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.CountContaining("forged"), 1u);
  // The log must hold a backslash followed by the letter n, not a line break.
  EXPECT_EQ(log.CountContaining("Skipping \"x\\nerror: forged\": not a level scene"), 1u);
  EXPECT_EQ(log.CountContaining("Skipping \"Lev\\x00el9\": not a level scene"), 1u);
  std::istringstream lines(err);
  // rfind with position 0 matches only at the start of the line, so the word may appear inside a
  // line but not begin one.
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("error:", 0), 0u) << line;

  std::ofstream(dir / "dev.json") << kDoc;
  // Cut at the zero byte, this path would name dev.json, which exists and holds a good document. A
  // result of Remote would therefore reveal the cut; Default shows that the whole path was
  // refused.
  const std::string path = (dir / "dev.json").string() + std::string(1, '\0') + ".txt";
  RemoteConfigClient c;
  EXPECT_EQ(FetchWith(c, Options(path)), ConfigOrigin::Default);
  EXPECT_EQ(log.CountContaining("dev.json\\x00.txt\" holds a zero byte"), 1u);
}
