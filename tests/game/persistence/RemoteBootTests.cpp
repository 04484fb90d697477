// The game's boot with remote settings from outside: what a fetched document may and may not do.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/core/GameSetup.h"
#include "tests/support/GameWorld.h"

namespace {

using mbtest::GameWorld;
using mbtest::TempDir;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

size_t LinesStartingWith(const mb::MemorySink& log, const std::string& prefix) {
  size_t n = 0;
  for (const auto& e : log.Entries())
    if (e.line.rfind(prefix, 0) == 0) ++n;
  return n;
}

// The fetched document holds only a value of the wrong type and a list naming the boot scene, which
// is a scene but no level: the session runs on the cache from the last start, and keeps it.
TEST(RemoteBoot, AFetchedDocumentWithNothingUsableLeavesTheCacheInUse) {
  TempDir dir;
  const std::string cache = dir.File(mallowby::GameSetup::kRemoteCacheFile);
  const std::string cached = R"({"TestKey":"cached"})";
  std::ofstream(cache) << cached;
  std::ofstream(dir.File("remote.json")) << R"({"TestKey":7,"scene_names":{"sceneNames":["Boot"]}})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = dir.File("remote.json");
  GameWorld game(dir.Str(), options);
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_EQ(LinesStartingWith(game.Log(), "Cached : cached"), 1u);
  EXPECT_EQ(game.Log().CountContaining("Not using the fetched settings"), 1u);
  EXPECT_EQ(ReadFile(cache), cached);
}

// A remote value printed in the boot's completion line cannot start a line of its own.
TEST(RemoteBoot, ALineBreakInARemoteValueStaysInsideItsLogLine) {
  TempDir dir;
  std::ofstream(dir.File("remote.json")) << R"({"TestKey":"x\nerror: forged"})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = dir.File("remote.json");
  ::testing::internal::CaptureStderr();
  bool booted = false;
  {
    GameWorld game(dir.Str(), options);
    booted = game.BootToMenu();
    EXPECT_EQ(game.Log().CountContaining("forged"), 1u);
    EXPECT_EQ(LinesStartingWith(game.Log(), "Remote : x\\nerror: forged"), 1u);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(booted);
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("error:", 0), 0u) << line;
}

}  // namespace
