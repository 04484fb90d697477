// The built-in levels played by the level bot as a player would: each one to the goal, the records
// and balance a good and a worse run leave, and the home screen's size upgrade.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/World.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/PlayerController.h"
#include "game/persistence/SaveData.h"
#include "tools/levelbot/BotSession.h"

namespace {

namespace fs = std::filesystem;
using mallowby::GameState;
using mbbot::BotSession;
using mbbot::RunResult;

// A fresh data directory for one session, removed when it goes out of scope. Each test declares it
// before its BotSession, and locals are destroyed in reverse order, so the directory outlives the
// session that uses it.
class DataDir {
 public:
  DataDir() {
    static int n = 0;
    // The process id keeps test processes running side by side apart, and the counter keeps
    // directories within one process apart: the third one in process 812 is "mb-level-812-2".
    _path = (fs::temp_directory_path() / ("mb-level-" + std::to_string(::getpid()) + "-" + std::to_string(n++))).string();
    // Process ids come round again, so a run that died before its destructor may have left this
    // very name behind. Its old saves would change the records and balance the tests start from.
    fs::remove_all(_path);
    fs::create_directories(_path);
  }
  ~DataDir() {
    std::error_code ec;
    // The error_code form reports a failure in ec instead of throwing; an exception leaving a
    // destructor would end the whole test program.
    fs::remove_all(_path, ec);
  }
  const std::string& Str() const { return _path; }

 private:
  std::string _path;
};

// Boots a throwaway session just to read the scene list. A failed boot gives 0, which the caller's
// check for at least three levels turns into a test failure rather than a loop that runs no level.
int LevelCount() {
  DataDir dir;
  BotSession game(MB_BUILD_DIR "/assets", dir.Str());
  if (!game.BootToMenu()) return 0;
  return static_cast<int>(mallowby::LevelManager::Instance()->SceneNames().size());
}

TEST(LevelRun, TheBotReachesTheGoalOfEveryBuiltInLevelWithin60Seconds) {
  const int count = LevelCount();
  ASSERT_GE(count, 3);
  for (int level = 0; level < count; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // A new directory and session for each level, so that no record, coin or upgrade from the
    // level before helps this one.
    DataDir dir;
    BotSession game(MB_BUILD_DIR "/assets", dir.Str());
    ASSERT_TRUE(game.BootToMenu());
    ASSERT_TRUE(game.PickLevel(level));
    const RunResult r = game.Play(60);
    // Comparing names rather than enum values makes a failure print a readable state.
    EXPECT_EQ(mbbot::ResultName(r.result), std::string("Success"));
    EXPECT_GT(r.distance, 100.0f);
    EXPECT_GT(r.coins, 0);
    EXPECT_GT(r.jumps, 0);
    if (level == 2) {  // the full course
      EXPECT_GE(r.seconds, 20.0f);
      EXPECT_LE(r.seconds, 40.0f);
      EXPECT_GT(r.spins, 0) << "one of its gaps needs a spin";
      EXPECT_GE(r.multiplier, 2) << "the blob arrives big enough to break bonus blocks";
    }
  }
}

// One session, as a player goes from level to level: each run to the goal, then the success
// popup's Next button to the next level's home screen.
TEST(LevelRun, OneSessionPlaysEveryLevelInTurnThroughTheSuccessPopupsNextButton) {
  DataDir dir;
  BotSession game(MB_BUILD_DIR "/assets", dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* lm = mallowby::LevelManager::Instance();
  const int count = static_cast<int>(lm->SceneNames().size());
  ASSERT_GE(count, 3);
  std::string error;
  // Asked from the home screen before any run, Next must refuse and name the state it found in its
  // error.
  EXPECT_FALSE(game.Next(error)) << "no success to go on from";
  EXPECT_NE(error.find("Menu"), std::string::npos) << error;
  for (int level = 0; level < count; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    // Nothing here picks a level, so this holds only if the previous Next really moved on by one.
    ASSERT_EQ(lm->CurrentLevel(), level);
    const RunResult r = game.Play(60);
    ASSERT_EQ(mbbot::ResultName(r.result), std::string("Success"));
    EXPECT_GT(r.jumps, 0) << "counted for this run alone";
    ASSERT_TRUE(game.Next(error)) << error;
  }
  // With three levels the loop visits 0, 1 and 2, and the last Next leads back to 0.
  EXPECT_EQ(lm->CurrentLevel(), 0) << "after the last level the first comes round again";
  for (int level = 0; level < count; ++level) EXPECT_TRUE(lm->DataList()[level].isCleared) << level;
}

TEST(LevelRun, NextWithoutItsButtonFailsWithAClearError) {
  DataDir dir;
  BotSession game(MB_BUILD_DIR "/assets", dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  ASSERT_EQ(game.Play(60).result, GameState::Success);
  mb::GameObject* next = game.World().FindByPath(BotSession::kNextButton);
  ASSERT_TRUE(next);
  // The run has already succeeded, so the missing button is the one thing left that can make Next
  // fail.
  game.World().Destroy(next);
  game.Step(false);
  std::string error;
  EXPECT_FALSE(game.Next(error));
  EXPECT_NE(error.find(BotSession::kNextButton), std::string::npos) << error;
  EXPECT_EQ(game.State(), GameState::Success);
}

TEST(LevelRun, ASecondWorseRunKeepsTheRecordsMaximaAndTheBalanceKeepsItsPickups) {
  DataDir dir;
  BotSession game(MB_BUILD_DIR "/assets", dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* lm = mallowby::LevelManager::Instance();
  auto* coins = mallowby::CoinManager::Instance();
  const int level = lm->CurrentLevel();
  // The balance is compared with this starting value, so the test doesn't depend on what a new
  // save begins with.
  const int startBalance = coins->OwnedCoin.Value();

  const RunResult good = game.Play(60);
  ASSERT_EQ(good.result, GameState::Success);
  // A copy, not a reference: the second run may write to this entry, and the checks after it need
  // the values as the good run left them.
  const mallowby::LevelData first = lm->DataList()[level];
  EXPECT_TRUE(first.isCleared);
  EXPECT_EQ(first.star, good.stars);
  EXPECT_FLOAT_EQ(first.mileage, good.distance);
  // With 30 pickups and a multiplier of 3 the record is 90. The balance also rises by 90: 30
  // during the run and the other 60 at the goal.
  EXPECT_EQ(first.coin, good.coins * good.multiplier);
  const int afterGood = coins->OwnedCoin.Value();
  EXPECT_EQ(afterGood, startBalance + good.coins * good.multiplier) << "pickups at once, the surplus at the goal";

  ASSERT_TRUE(game.Reload(level));
  const RunResult worse = game.Play(60, /*play=*/false);  // never touches the screen after the start
  ASSERT_EQ(worse.result, GameState::GameOver) << "the first big enemy ends an idle run";
  // The second run has to be worse in distance and coins, or the unchanged maxima below would
  // prove nothing. Stars are not required to be lower, hence the std::max in their check.
  ASSERT_LT(worse.distance, good.distance);
  ASSERT_LT(worse.coins * worse.multiplier, first.coin);
  const mallowby::LevelData& kept = lm->DataList()[level];
  EXPECT_TRUE(kept.isCleared);
  EXPECT_EQ(kept.star, std::max(first.star, worse.stars));
  EXPECT_FLOAT_EQ(kept.mileage, first.mileage);
  EXPECT_EQ(kept.coin, first.coin);
  // The record keeps its best value, but the balance adds up: 5 pickups in the failed run make it
  // afterGood + 5.
  EXPECT_EQ(coins->OwnedCoin.Value(), afterGood + worse.coins) << "a failed run keeps its pickups, no multiplier";
  // The default of -1 keeps a missing key from passing as a balance of 0.
  EXPECT_EQ(mallowby::SaveData::GetInt("OwnedCoin", -1), coins->OwnedCoin.Value());
}

TEST(LevelRun, TheSizeUpgradeOnTheHomeScreenGrowsTheBlobAtOnceAndReframesTheHomeCamera) {
  DataDir dir;
  BotSession game(MB_BUILD_DIR "/assets", dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* stage = mallowby::StageManager::Instance();
  auto* pc = dynamic_cast<mallowby::PlayerController*>(stage->GetPlayerController());
  auto* camera = dynamic_cast<mallowby::CameraController*>(stage->GetCameraController());
  ASSERT_TRUE(pc && camera);
  const float before = pc->Size();

  stage->PlayerIncreaseSize(1);
  EXPECT_FLOAT_EQ(pc->Size(), before + 1);
  EXPECT_FLOAT_EQ(mallowby::PlayManager::Instance()->CurrentSize.Value(), before + 1);

  // The camera moves to its new framing over several frames; reading the offset too early would
  // give a point on the way.
  for (int i = 0; i < 40; ++i) game.Step(false);  // the 0.5 s glide
  mb::VirtualCamera* home = camera->vCamPlayer.Get();
  ASSERT_TRUE(home);
  const mb::Vec3 want = camera->HomeFraming(before + 1, 7);
  const mb::Vec3 got = home->followOffset;
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.z, want.z, 1e-3f);
  const mb::Vec3 old = camera->HomeFraming(before, 7);
  // The two framings must differ by more than 0.5 summed over the axes, so at least one axis
  // differs by over 0.16. A camera left at the old framing would then miss the 1e-3 tolerance
  // above.
  EXPECT_GT(std::abs(want.z - old.z) + std::abs(want.y - old.y) + std::abs(want.x - old.x), 0.5f)
      << "the framing depends on the size";
}

}  // namespace

namespace {

// A level sets the world's activity region from its camera: the far end of the course sleeps at the
// start, while the player, the camera rig and the coordinator never do, and the far objects are
// awake by the time the blob reaches them (the run still ends at the goal).
TEST(LevelRun, TheFarCourseSleepsUntilTheBlobComesNearAndThePlayerNeverSleeps) {
  DataDir dir;
  BotSession game(MB_BUILD_DIR "/assets", dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* stage = mallowby::StageManager::Instance();
  ASSERT_NE(stage, nullptr);
  mb::World& world = game.World();
  for (int i = 0; i < 30; ++i) game.Step(false);
  EXPECT_TRUE(world.HasActivityRegion());
  EXPECT_GT(world.SleepingCount(), 0u) << "the course beyond the camera's view sleeps";
  mb::Scene* level = stage->GetGameObject().GetScene();
  mb::GameObject* goal = level->Find("Goal");
  ASSERT_NE(goal, nullptr);
  EXPECT_TRUE(goal->IsAsleep()) << "the goal area is far from the start";
  const RunResult r = game.Play(60);
  EXPECT_EQ(mbbot::ResultName(r.result), std::string("Success"));
  // Looked up after the run, with the course behind the blob. The scene pointer dates from before
  // it, so this relies on the run not reloading the level.
  for (const char* always : {"Player", "CameraRig", "Stage"}) {
    mb::GameObject* g = level->Find(always);
    ASSERT_NE(g, nullptr) << always;
    EXPECT_FALSE(g->IsAsleep()) << always;
  }
}

}  // namespace
