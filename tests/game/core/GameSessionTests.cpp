// The game session: the owner of the save store, the remote settings and the setup options, and
// what its static call sites do with no session alive.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/GameSetup.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameSetup;
using mallowby::RemoteSettings;
using mallowby::SaveData;
using mbtest::GameWorld;
using mbtest::TempDir;

constexpr const char* kBadScaleReport = "[SaveData] Stored \"PlayerScale\" 1000 is outside 1..10";

// The first session leaves everything the game keeps for a session behind it: a stored value, remote
// values fetched from a file of its own, a fetch that completed, its options, the bad value it
// reported, its managers. The second, in the same process and with no reset in between, meets none.
TEST(GameSession, ASecondSessionInTheSameProcessStartsFromNothingOfTheFirst) {
  TempDir firstDir, secondDir;
  {
    std::ofstream(firstDir.File("remote.json")) << R"({"TestKey":"first","quarter_view_on":1})";
    mallowby::GameOptions options;
    options.remoteConfigOverride = firstDir.File("remote.json");
    GameWorld first(firstDir.Str(), options);
    SaveData::SetString("FirstOnly", "yes");
    SaveData::SetInt("PlayerScale", 1000);
    ASSERT_TRUE(first.BootToMenu());
    ASSERT_EQ(first.Log().CountContaining("Remote : first"), 1u);
    ASSERT_EQ(first.Log().CountContaining(kBadScaleReport), 1u);
    ASSERT_EQ(GameSetup::RemoteOptions().source, options.remoteConfigOverride);
  }

  GameWorld second(secondDir.Str());
  SaveData::SetInt("PlayerScale", 1000);
  ASSERT_TRUE(second.BootToMenu());
  EXPECT_FALSE(SaveData::ContainsKey("FirstOnly"));
  EXPECT_EQ(second.SaveFile().rfind(secondDir.Str(), 0), 0u) << second.SaveFile();
  EXPECT_EQ(second.Log().CountContaining("Default : "), 1u) << "a fetch of its own, with nothing to fetch";
  EXPECT_FALSE(second.Log().Contains("Remote : "));
  EXPECT_EQ(RemoteSettings::Client().GetString("TestKey", "none"), "none");
  EXPECT_EQ(RemoteSettings::Client().GetInt("quarter_view_on", 0), 0);
  EXPECT_EQ(GameSetup::RemoteOptions().source, "");
  EXPECT_EQ(GameSetup::RemoteOptions().cacheFile, secondDir.File(GameSetup::kRemoteCacheFile));
  EXPECT_EQ(second.Log().CountContaining(kBadScaleReport), 1u) << "the second session reports its own bad values";
  ASSERT_NE(mallowby::PlayManager::Instance(), nullptr);
  EXPECT_EQ(&mallowby::PlayManager::Instance()->GetWorld(), &second.World());
  ASSERT_NE(mallowby::CoinManager::Instance(), nullptr);
  EXPECT_EQ(&mallowby::CoinManager::Instance()->GetWorld(), &second.World());
  EXPECT_EQ(second.Log().Count(mb::LogLevel::Error), 0u);
}

// A session that ends writes what changed since the last save, as the game's end does; one that
// stands for a killed process writes nothing.
TEST(GameSession, TheEndOfASessionSavesWhatChangedUnlessItsChangesWereDiscarded) {
  struct Case {
    const char* name;
    bool discard;
    const char* read;
  };
  const Case cases[] = {{"ended", false, "kept"}, {"killed", true, "absent"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      GameWorld game(dir.Str());
      SaveData::SetString("Unsaved", "kept");
      if (c.discard) game.Session().Stores().DiscardUnsavedChanges();
    }
    GameWorld again(dir.Str());
    EXPECT_EQ(SaveData::GetString("Unsaved", "absent"), c.read);
  }
}

// With no session the call sites work on stand-ins held in memory, with one error line; a session
// that starts and ends in between leaves the next stand-ins empty.
TEST(GameSession, WithoutASessionTheCallSitesKeepValuesInMemoryAfterOneErrorLine) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  SaveData::SetInt("Loose", 3);
  EXPECT_EQ(SaveData::GetInt("Loose", 0), 3);
  EXPECT_EQ(RemoteSettings::Client().GetInt("roulette_freq", 4), 4);
  EXPECT_EQ(GameSetup::RemoteOptions().source, "");
  EXPECT_EQ(log.CountContaining("[GameSession] Used with no game session"), 1u);
  EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);

  { GameWorld game; }
  EXPECT_FALSE(SaveData::ContainsKey("Loose"));
  EXPECT_EQ(log.CountContaining("[GameSession] Used with no game session"), 2u);
}

}  // namespace
