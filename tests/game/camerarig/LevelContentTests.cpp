// The level content: every prefab and level scene loads without an error, and each level opens
// beside "Manager" with the camera rig framing the blob on the home screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/CameraController.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"

namespace {

namespace fs = std::filesystem;
using mallowby::CameraController;
using mallowby::GameState;
using mbtest::GameWorld;
using mbtest::TempDir;

// Boots the whole game in a temporary directory and checks its content through the running world.
// One test loads, spawns and destroys each prefab found on disk; the other is run once per level
// index, boots into that level, compares the camera rig with the stage's player, then taps to
// start a run and checks the camera switch. Both depend on BootToMenu() having succeeded, and both
// judge errors by the game's log, whose error lines are joined here for the failure messages.
std::string ErrorLines(const mb::MemorySink& log) {
  std::string out;
  for (const auto& e : log.Entries())
    if (e.level == mb::LogLevel::Error) out += e.line + "\n";
  return out;
}

TEST(LevelContent, EveryPrefabInstantiatesWithoutAnError) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu()) << ErrorLines(game.Log());
  const fs::path root = fs::path(MB_SOURCE_ASSET_DIR) / "prefabs";
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string file = entry.path().filename().string();
    const std::string suffix = ".prefab.json";
    // The size test comes first because the subtraction after it is unsigned and would wrap for a
    // shorter name. "Coin.prefab.json" has 16 characters and the suffix 12, so the comparison
    // starts at 4 and the name becomes "Coin".
    if (file.size() <= suffix.size() || file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string name = file.substr(0, file.size() - suffix.size());
    // Emptied for each prefab, so the error count below covers just this one's load and
    // instantiation.
    game.Log().Clear();
    mb::Prefab prefab = game.World().LoadPrefab(name);
    ASSERT_TRUE(prefab) << name << "\n" << ErrorLines(game.Log());
    mb::GameObject* made = game.World().Instantiate(prefab, {0, -200, 0}, mb::Quat::Identity());
    ASSERT_NE(made, nullptr) << name;
    EXPECT_EQ(game.Log().Count(mb::LogLevel::Error), 0u) << name << "\n" << ErrorLines(game.Log());
    game.World().DestroyImmediate(made);
    ++count;
  }
  // Without a minimum, a wrong or empty directory would pass with nothing checked.
  EXPECT_GE(count, 20);
}

class EachLevel : public ::testing::TestWithParam<int> {};

TEST_P(EachLevel, OpensBesideManagerAndTheRigFramesTheBlobAtHome) {
  TempDir dir;
  GameWorld game(dir.Str());
  // Stored before the boot, so that the level is already chosen when the scenes load. The index is
  // zero-based and scene names start at one: 0 must open "Level1".
  mallowby::SaveData::SetInt("CurrentLevel", GetParam());
  ASSERT_TRUE(game.BootToMenu()) << ErrorLines(game.Log());
  EXPECT_EQ(game.Log().Count(mb::LogLevel::Error), 0u) << ErrorLines(game.Log());
  const std::string scene = "Level" + std::to_string(GetParam() + 1);
  ASSERT_NE(game.World().FindScene(scene), nullptr) << scene;

  mb::Camera* camera = mb::Camera::Main(game.World());
  ASSERT_NE(camera, nullptr);
  auto* rig = camera->GetGameObject().GetComponent<CameraController>();
  ASSERT_NE(rig, nullptr) << "the main camera of a level carries the rig";
  auto* stage = mallowby::StageManager::Instance();
  ASSERT_NE(stage, nullptr);
  ASSERT_NE(stage->player.Get(), nullptr);
  EXPECT_EQ(rig->vCamPlayer->followTarget.Get(), stage->player.Get());
  // The play camera looks at the rig's focus point when it has one (it keeps the ground in view
  // during jumps), else at the blob.
  mb::GameObject* focus = rig->playFocus.Get() ? rig->playFocus.Get() : stage->player.Get();
  EXPECT_EQ(rig->vCamPlaying->lookAtTarget.Get(), focus);

  game.StepSeconds(1);
  auto* brain = camera->GetGameObject().GetComponent<mb::CameraBrain>();
  EXPECT_EQ(brain->ActiveVirtualCamera(), rig->vCamPlayer.Get());
  const float size = mallowby::PlayManager::Instance()->CurrentSize.Value();
  const mb::Vec3 home = rig->vCamPlayer->followOffset;
  // The home offset grows with the blob: 7 times its size along ForwardStart(), so a size of 2
  // adds 14 times that vector to the first offset.
  const mb::Vec3 expected = rig->FirstStartOffset() + rig->ForwardStart() * (7 * size);
  EXPECT_NEAR(home.x, expected.x, 1e-3f);
  EXPECT_NEAR(home.y, expected.y, 1e-3f);
  EXPECT_NEAR(home.z, expected.z, 1e-3f);
  EXPECT_GT(mallowby::PlayManager::Instance()->totalDistance, 100.0f) << "the course is long enough for a 20 s run";

  // The run starts on the play camera.
  game.Tap({540, 700});
  ASSERT_EQ(game.State(), GameState::Playing);
  // The wait has to outlast the blend between the two cameras, since the brain must be finished
  // with it below.
  game.StepSeconds(1.5f);
  EXPECT_EQ(brain->ActiveVirtualCamera(), rig->vCamPlaying.Get());
  EXPECT_FALSE(brain->IsBlending());
}

// A further level is covered only once its zero-based index is added here.
INSTANTIATE_TEST_SUITE_P(Levels, EachLevel, ::testing::Values(0, 1, 2));

}  // namespace
