#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "game/persistence/RemoteSettings.h"
#include "game/platform/RemoteConfigClient.h"
#include "tests/support/LocalHttpServer.h"

namespace fs = std::filesystem;
using mallowby::ConfigOrigin;
using mallowby::RemoteConfigClient;
using mallowby::RemoteConfigOptions;

namespace {

class RemoteConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("mb-remote-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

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
    c.Fetch(std::move(o), [&](ConfigOrigin r) {
      ++reports;
      origin = r;
    });
    while (!c.Completed()) {
      c.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    c.Poll();
    EXPECT_EQ(reports, 1);
    if (seconds) *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return origin;
  }

  fs::path dir;
  mbtest::LocalHttpServer server;
  mb::MemorySink log;
  mb::ScopedLogSink scope{log};
};

constexpr const char* kDoc =
    R"({"TestKey":"hello","interstitial_span_sec":30,"interstitial_freq":0.5,"tutorial_on":false,)"
    R"("scene_names":{"sceneNames":["Level2","Level1"]}})";

}  // namespace

TEST_F(RemoteConfigTest, AFreshDocumentIsReadByTypeAndCachedForTheNextStart) {
  server.Set("/config", {200, kDoc, 0});
  {
    RemoteConfigClient c;
    EXPECT_EQ(FetchWith(c, Options(server.Url("/config"))), ConfigOrigin::Remote);
    EXPECT_NE(server.LastRequestLine().find("environment=development"), std::string::npos);
    EXPECT_EQ(c.GetString("TestKey", ""), "hello");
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
  server.Set("/huge", {200, "{\"a\":\"" + std::string(10000, 'x') + "\"}", 0});
  server.Set("/deep", {200, std::string(40, '[') + std::string(40, ']'), 0});
  server.Set("/status", {404, kDoc, 0});
  for (const char* path : {"/slow", "/broken", "/array", "/huge", "/deep", "/status"}) {
    SCOPED_TRACE(path);
    fs::remove(dir / "remote-settings.json");
    RemoteConfigClient c;
    double seconds = 0;
    EXPECT_EQ(FetchWith(c, Options(server.Url(path)), &seconds), ConfigOrigin::Default);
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
  std::ofstream(dir / "dev.json") << kDoc;
  RemoteConfigClient file;
  EXPECT_EQ(FetchWith(file, Options((dir / "dev.json").string())), ConfigOrigin::Remote);
  EXPECT_EQ(file.GetInt("interstitial_span_sec", 0), 30);
}

TEST_F(RemoteConfigTest, AValueOfTheWrongTypeReadsAsTheDefaultWithOneLogLine) {
  RemoteConfigClient c;
  std::string error;
  ASSERT_TRUE(c.SetDocumentForTesting(R"({"roulette_freq":"four","tutorial_on":1,"ratio":2})", error));
  EXPECT_EQ(c.GetInt("roulette_freq", 4), 4);
  EXPECT_EQ(c.GetInt("roulette_freq", 4), 4);
  EXPECT_TRUE(c.GetBool("tutorial_on", true));
  EXPECT_FLOAT_EQ(c.GetFloat("ratio", 1), 2.0f);  // an integer is a number
  EXPECT_EQ(log.CountContaining("\"roulette_freq\" is not an int"), 1u);
  EXPECT_EQ(log.CountContaining("\"tutorial_on\" is not a bool"), 1u);
}

TEST_F(RemoteConfigTest, SceneNamesKeepOnlyOurOwnScenes) {
  auto isScene = [](const std::string& n) { return n == "Level1" || n == "Level2"; };
  const std::vector<std::string> builtIn = {"Level1", "Level2", "Level3"};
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
    ASSERT_TRUE(mallowby::RemoteSettings::Client().SetDocumentForTesting(k.doc, error)) << error;
    EXPECT_EQ(mallowby::RemoteSettings::SceneNames(isScene, builtIn), k.expected);
  }
  EXPECT_TRUE(log.Contains("Skipping \"../../etc/passwd\""));
  mallowby::RemoteSettings::Reset();
}
