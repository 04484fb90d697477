// The remote-settings client in the pumped mode of builds without threads: the fetch runs in the
// first Poll on the main thread, which reports it at once, with the same fall-backs as the threaded
// fetch.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "engine/core/Log.h"
#include "game/platform/RemoteConfigClient.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempDir.h"

namespace {

using mallowby::ConfigOrigin;
using mallowby::RemoteConfigClient;
using mallowby::RemoteConfigOptions;
using mallowby::WorkMode;

// Every case goes through the same steps: Fetch only takes the request, the first Poll carries it
// out and calls back, and a second Poll must stay silent.
TEST(PumpedRemoteConfig, TheFirstPollFetchesOnTheMainThreadAndReportsOnce) {
  struct Case {
    const char* name;
    int status;
    bool cached;  // a cache from an earlier start
    ConfigOrigin origin;
    // Each source has its own text, so the value read back shows where it came from: the server,
    // the cache file or the caller's default.
    const char* greeting;
  };
  const Case cases[] = {
      {"a fresh document", 200, false, ConfigOrigin::Remote, "hello"},
      {"a failing server, no cache", 500, false, ConfigOrigin::Default, "default"},
      {"a failing server over a cache", 500, true, ConfigOrigin::Cached, "cached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory per case: a cache file left by one case could turn the next one's Default
    // into Cached.
    mbtest::TempDir tmp;
    mbtest::LocalHttpServer server;
    mb::MemorySink log;
    mb::ScopedLogSink scope{log};
    server.Set("/config", {c.status, c.status == 200 ? R"({"TestKey":"hello"})" : "", 0});
    RemoteConfigOptions o;
    o.source = server.Url("/config");
    o.cacheFile = (std::filesystem::path(tmp.Str()) / "remote-settings.json").string();
    // The fetch blocks the thread that calls Poll, so short limits keep a stalled request from
    // holding up the test.
    o.connectTimeoutMs = 500;
    o.totalTimeoutMs = 800;
    if (c.cached) {
      std::FILE* f = std::fopen(o.cacheFile.c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs(R"({"TestKey":"cached"})", f);
      // Closing flushes the text to disk before the client can look for it.
      std::fclose(f);
    }

    RemoteConfigClient client(WorkMode::Pumped);
    int reports = 0;
    ConfigOrigin origin{};
    std::thread::id reportThread;
    client.Fetch(o, [&](ConfigOrigin r) {
      ++reports;
      origin = r;
      reportThread = std::this_thread::get_id();
    });
    EXPECT_FALSE(client.Completed()) << "nothing happens before the main loop polls";
    // This holds in the cached case too: the file already exists, yet its value isn't served until
    // Poll has run.
    EXPECT_EQ(client.GetString("TestKey", "default"), "default");
    client.Poll();
    EXPECT_TRUE(client.Completed());
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(origin, c.origin);
    EXPECT_EQ(reportThread, std::this_thread::get_id());
    EXPECT_EQ(client.GetString("TestKey", "default"), c.greeting);
    client.Poll();
    EXPECT_EQ(reports, 1);
  }
}

}  // namespace
