// What the main camera shows of the blob, measured on the booted game: the blob and the ground under
// it are projected through the main camera every frame, through the glide from the home camera into
// a run, through full jumps of grown blobs, and through whole runs of levels played by the level bot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/ToonAnimator.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"
#include "tools/levelbot/LevelBot.h"

namespace {

using mallowby::GameState;
using mbtest::GameWorld;

constexpr mb::Vec2 kScreen{1080, 1920};
constexpr mb::Vec2 kTouch{540, 700};

// With MB_SHOT_DIR set, frames are also saved there as PNGs to look at (name-frame.png).
void MaybeShot(mb::World& world, const std::string& name, int frame) {
  const char* dir = std::getenv("MB_SHOT_DIR");
  if (!dir || !*dir) return;
  mb::RenderOffscreenPng(world, 540, 960, std::string(dir) + "/" + name + "-" + std::to_string(frame) + ".png");
}

struct Shown {
  bool inFrame = false;
  float x = 0, y = 0;  // shares of the screen, 0..1 from the bottom left
};

Shown Project(mb::World& world, mb::Vec3 point) {
  Shown s;
  mb::Camera* camera = mb::Camera::Main(world);
  if (!camera) return s;
  const mb::Vec3 p = camera->WorldToScreenPoint(point, kScreen);
  s.x = p.x / kScreen.x;
  s.y = p.y / kScreen.y;
  s.inFrame = p.z > 0 && s.x >= 0 && s.x <= 1 && s.y >= 0 && s.y <= 1;
  return s;
}

mallowby::PlayerController* Player() {
  auto* stage = mallowby::StageManager::Instance();
  return stage ? dynamic_cast<mallowby::PlayerController*>(stage->GetPlayerController()) : nullptr;
}

// The top of the ground volume right under `feet`, if there is one within 200 units.
bool GroundUnder(mb::World& world, mb::Vec3 feet, float& groundY) {
  auto* physics = world.Get<mb::PhysicsWorld>();
  if (!physics) return false;
  mb::BoxHit hit;
  const mb::Vec3 from = feet + mb::Vec3{0, 1, 0};
  if (!physics->BoxCast(from, {0.05f, 0, 0.05f}, {0, -1, 0}, 200, physics->LayerMask("Ground"), hit) || !hit.collider)
    return false;
  groundY = from.y - hit.distance;
  return true;
}

// Watches one frame: the blob's middle must be in the frame, and, while the blob is in the air above
// ground, the ground right under it too. Returns the height above that ground (0 without one).
struct Watch {
  std::string what;
  int frames = 0;
  float highest = 0;  // the greatest height above the ground seen with the ground in the frame
  int failures = 0;

  float Frame(mb::World& world) {
    auto* pc = Player();
    if (!pc) return 0;
    ++frames;
    const mb::Vec3 feet = pc->GetTransform().Position();
    const float size = mallowby::PlayManager::Instance()->CurrentSize.Value();
    const Shown blob = Project(world, feet + mb::Vec3{0, 0.5f * size, 0});
    // The overlay's counters and progress bar fill the top 30% of the screen.
    if ((!blob.inFrame || blob.y > 0.7f) && failures++ < 3)
      ADD_FAILURE() << what << ": frame " << frames << ": the blob at (" << feet.x << ", " << feet.y
                    << ") shows at " << blob.x << ", " << blob.y << ", out of the frame or under the overlay";
    float groundY = 0;
    if (!GroundUnder(world, feet, groundY) || feet.y < groundY - 0.01f) return 0;
    const float height = feet.y - groundY;
    const Shown ground = Project(world, {feet.x, groundY, feet.z});
    if (!ground.inFrame) {
      if (failures++ < 3)
        ADD_FAILURE() << what << ": frame " << frames << ": the ground under the blob, " << height
                      << " below it, shows at " << ground.x << ", " << ground.y << ", out of the frame";
    } else {
      highest = std::max(highest, height);
    }
    return height;
  }
};

struct JumpCase {
  int sizeLevel;          // stored "PlayerScale": the starting size
  int controllable;       // stored "controllable_jumping"
};

class FullJump : public ::testing::TestWithParam<JumpCase> {};

// Level 3 with its course replaced by one long flat ground. The starting tap makes a jump of its own;
// then a full jump while the camera still glides in from the home view, and one after the glide.
void FlattenCourse(GameWorld& game) {
  mb::Scene* level = game.World().FindScene("Level3");
  ASSERT_NE(level, nullptr);
  mb::GameObject* course = level->Find("Course");
  ASSERT_NE(course, nullptr);
  course->SetActive(false);
  mb::GameObject* ground = game.World().Instantiate(game.World().LoadPrefab("Ground"), {150, 0, 0}, mb::Quat::Identity());
  ASSERT_NE(ground, nullptr);
  ground->GetTransform().SetLocalScale({400, 6, 12});
}

TEST_P(FullJump, KeepsTheGroundAndTheBlobInTheFrame) {
  const JumpCase c = GetParam();
  GameWorld game;
  mallowby::SaveData::SetInt("CurrentLevel", 2);
  mallowby::SaveData::SetInt("PlayerScale", c.sizeLevel);
  mallowby::SaveData::SetInt("controllable_jumping", c.controllable);
  ASSERT_TRUE(game.BootToMenu());
  FlattenCourse(game);
  auto* pc = Player();
  ASSERT_NE(pc, nullptr);
  const float size = mallowby::PlayManager::Instance()->CurrentSize.Value();
  ASSERT_FLOAT_EQ(size, static_cast<float>(c.sizeLevel));
  const float jumpHeight = mallowby::ToonAnimator::MaxHeightFor(size, c.controllable != 0);

  Watch watch{"size " + std::to_string(c.sizeLevel) + (c.controllable ? ", controllable" : "")};
  game.Tap(kTouch);
  ASSERT_EQ(game.State(), GameState::Playing);
  for (int jump = 0; jump < 2; ++jump) {
    for (int i = 0; i < 60; ++i) {
      game.Step();
      watch.Frame(game.World());
    }
    // A full charge: held for longer than the squash, then let go.
    float top = 0;
    for (int i = 0; i < 110; ++i) {
      if (i % 6 == 0) MaybeShot(game.World(), "jump" + std::to_string(c.sizeLevel) + "-" + std::to_string(jump), i);
      if (i == 0) game.Step([](mb::Input& in) { in.TouchBegin(0, kTouch); });
      else if (i == 20) game.Step([](mb::Input& in) { in.TouchEnd(0, kTouch); });
      else game.Step();
      top = std::max(top, watch.Frame(game.World()));
    }
    EXPECT_GT(top, 0.9f * jumpHeight) << watch.what << ": the jump was a full one";
  }
  EXPECT_GT(watch.highest, 0.9f * jumpHeight) << watch.what << ": the top of the jump was watched over ground";
}

INSTANTIATE_TEST_SUITE_P(GrownBlobs, FullJump,
                         ::testing::Values(JumpCase{1, 0}, JumpCase{1, 1}, JumpCase{3, 0}, JumpCase{5, 1},
                                           JumpCase{10, 1}));

// The glide from the home camera into the run, for a small and a grown blob: the blob walks off at
// once (and the starting tap jumps), and stays in the frame and near its middle across it all along.
TEST(HomeToPlay, TheBlobStaysNearTheMiddleWhileTheCameraGlidesIntoTheRun) {
  for (int sizeLevel : {1, 4, 10}) {
    GameWorld game;
    mallowby::SaveData::SetInt("CurrentLevel", 2);
    mallowby::SaveData::SetInt("PlayerScale", sizeLevel);
    ASSERT_TRUE(game.BootToMenu());
    FlattenCourse(game);
    game.Tap(kTouch);
    ASSERT_EQ(game.State(), GameState::Playing);
    float worst = 0;
    for (int i = 0; i < 150; ++i) {
      game.Step();
      auto* pc = Player();
      ASSERT_NE(pc, nullptr);
      const float size = mallowby::PlayManager::Instance()->CurrentSize.Value();
      const Shown blob = Project(game.World(), pc->GetTransform().Position() + mb::Vec3{0, 0.5f * size, 0});
      if (i % 10 == 0) MaybeShot(game.World(), "glide" + std::to_string(sizeLevel), i);
      ASSERT_TRUE(blob.inFrame) << "size " << sizeLevel << ", frame " << i << ": at " << blob.x << ", " << blob.y;
      worst = std::max(worst, std::abs(blob.x - 0.5f));
    }
    EXPECT_LT(worst, 0.1f) << "size " << sizeLevel << ": the blob strays sideways during the glide";
  }
}

// Whole runs as the level bot plays them, from the starting tap to the end of the run.
TEST(WholeRun, TheBlobAndTheGroundUnderItStayInTheFrameThroughEveryLevelsRun) {
  for (int level : {0, 1, 2, 12}) {
    GameWorld game;
    mallowby::SaveData::SetInt("CurrentLevel", level);
    mallowby::SaveData::SetInt("PlayerScale", 3);
    ASSERT_TRUE(game.BootToMenu());
    mbbot::LevelBot bot(game.World());
    game.Tap(mbbot::LevelBot::kTouchPoint);
    ASSERT_EQ(game.State(), GameState::Playing);
    Watch watch{"level " + std::to_string(level + 1)};
    for (int i = 0; i < 60 * 60; ++i) {
      const GameState s = game.State();
      if (s != GameState::Playing && s != GameState::Goal) break;
      game.Step([&](mb::Input& in) { bot.Think(in); });
      if (game.State() == GameState::Playing || game.State() == GameState::Goal) watch.Frame(game.World());
    }
    EXPECT_EQ(game.State(), GameState::Success) << watch.what;
    EXPECT_GT(watch.highest, 5.0f) << watch.what << ": some jumps were watched";
  }
}

}  // namespace
