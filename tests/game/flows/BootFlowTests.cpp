// Cold starts: from "Boot" through the remote settings into "Manager" and the first level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"
#include "tests/support/LocalHttpServer.h"

namespace {

using mallowby::GameState;
using mbtest::GameWorld;
using mbtest::TempDir;

bool AnyLineStartsWith(const mb::MemorySink& log, const std::string& prefix) {
  for (const auto& e : log.Entries())
    if (e.line.rfind(prefix, 0) == 0) return true;
  return false;
}

TEST(Boot, AFirstStartWithoutSaveOrAddressBootsWithDefaultsIntoTheHomeScreenOfLevelOne) {
  TempDir dir;
  GameWorld game(dir.Str());
  game.Boot();
  game.StepFrames(2);  // loaded in the first frame, started in the second
  auto* version = game.World().FindByPath("Boot/Version");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->GetComponent<mb::Label>()->text, "ver " + game.World().App().version);

  ASSERT_TRUE(game.BootToMenu());
  EXPECT_TRUE(AnyLineStartsWith(game.Log(), "Default : "));
  EXPECT_TRUE(game.Log().Contains("Boot Complete"));
  EXPECT_TRUE(game.Log().Contains("Load Complete"));
  EXPECT_EQ(game.World().FindScene("Boot"), nullptr);
  EXPECT_NE(game.World().FindScene("Manager"), nullptr);
  EXPECT_NE(game.World().FindScene("Level1"), nullptr);
  EXPECT_EQ(game.Log().Count(mb::LogLevel::Error), 0u);

  auto* lm = mallowby::LevelManager::Instance();
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->CurrentLevel(), 0);
  ASSERT_EQ(lm->DataList().size(), 30u);  // one record per built-in level
  EXPECT_FALSE(lm->DataList()[0].isCleared);
  EXPECT_EQ(game.World().GetTime().targetFrameRate, game.World().App().refreshRate);
  // The home screen is up; the loading overlay is not.
  EXPECT_TRUE(game.Log().Contains("Hide Loading"));
  EXPECT_TRUE(game.World().FindByPath("HomeScreen")->GetComponent<mb::Canvas>()->Enabled());
}

TEST(Boot, TheBarRestsAtATenthWhileTheFetchIsSlowThenFollowsTheManagerLoad) {
  mbtest::LocalHttpServer server;
  server.Set("/config", {200, R"({"TestKey": "hello"})", 400});
  TempDir dir;
  mallowby::GameOptions options;
  options.remoteConfigOverride = server.Url("/config");
  GameWorld game(dir.Str(), options);
  game.Boot(/*blockingLoads=*/false);
  ASSERT_TRUE(game.StepUntil([&] { return game.World().FindByPath("Boot/Bar/Fill") != nullptr; }, 200, 1));
  mb::Image* fill = game.World().FindByPath("Boot/Bar/Fill")->GetComponent<mb::Image>();
  game.StepFrames(12);  // 0.2 s of game time: the bar's ease to 0.1 is over, the fetch is not
  ASSERT_FALSE(game.Log().Contains("Remote : "));
  EXPECT_FLOAT_EQ(fill->FillAmount(), 0.1f);

  // While "Manager" loads, each frame shows 0.1 + 0.9 x the load's progress: 0.1 when requested,
  // 0.91 once the file is parsed (the engine usually activates the scene in the frame it parses).
  // Read at layout time, before the frame's scene work.
  std::vector<float> seen;
  mb::Ref<mb::Image> bar(fill);
  int probe = game.World().AddStageCallback(mb::FrameStage::Late, [&] {
    if (bar) seen.push_back(bar->FillAmount());
  });
  ASSERT_TRUE(game.StepUntil([&] { return game.Log().Contains("Boot Complete"); }, 2000, 2));
  game.World().RemoveStageCallback(probe);
  EXPECT_TRUE(AnyLineStartsWith(game.Log(), "Remote : hello"));
  ASSERT_FALSE(seen.empty());
  for (float f : seen) EXPECT_TRUE(std::fabs(f - 0.1f) < 1e-5f || std::fabs(f - 0.91f) < 1e-5f) << f;
  EXPECT_TRUE(game.BootToMenu());
}

TEST(Boot, AStoredLevelOutsideTheListFallsBackToTheFirstLevel) {
  TempDir dir;
  {
    GameWorld first(dir.Str());
    ASSERT_TRUE(first.BootToMenu());
    mallowby::SaveData::SetInt("CurrentLevel", 99);
    ASSERT_TRUE(mallowby::SaveData::Save());
  }
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  EXPECT_EQ(game.Log().CountContaining("Stored level 99 is not in the level list"), 1u);
  EXPECT_EQ(mallowby::LevelManager::Instance()->CurrentLevel(), 0);
  EXPECT_EQ(mallowby::SaveData::GetInt("CurrentLevel", -1), 0);
  EXPECT_NE(game.World().FindScene("Level1"), nullptr);
  EXPECT_FALSE(game.Log().Contains("Unable to load level"));
}

}  // namespace
