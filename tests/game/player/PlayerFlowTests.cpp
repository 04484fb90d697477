// The player in the booted game: the real level and prefab, driven by taps and a held finger.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/PlayerController.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mbtest::GameWorld;
using mbtest::TempDir;

// Boots the whole game, starts a run with a tap and then jumps with a held finger, checking the
// blob's place on the real course at each landing. Every touch uses this point, which must lie
// where a tap on the home screen starts a run. The stages build on each other: the starting x is
// taken before the tap, and the distance at the end is measured from it.
constexpr mb::Vec2 kOutside{540, 700};

TEST(PlayerFlow, ARunWalksTheBlobAndAHoldAndReleaseJumpsAndLandsOnTheCourse) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* stage = mallowby::StageManager::Instance();
  ASSERT_NE(stage, nullptr);
  // The stage hands out a more general type; the cast gives null if another controller is in
  // place.
  auto* player = dynamic_cast<mallowby::PlayerController*>(stage->GetPlayerController());
  ASSERT_NE(player, nullptr);
  mb::Transform& blob = player->GetTransform();
  const float startX = blob.Position().x;
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 0) << "the blob stands on the home screen";

  game.Tap(kOutside);
  ASSERT_EQ(game.State(), GameState::Playing);
  EXPECT_FALSE(player->IsGrounded()) << "the tap that starts the run is also a squash and release: a hop";
  ASSERT_TRUE(game.StepUntil([&] { return player->IsGrounded(); }));
  EXPECT_GT(blob.Position().x, startX);
  EXPECT_FLOAT_EQ(blob.Position().y, 0) << "the course's first ground holds the blob";

  game.Step([](mb::Input& in) { in.TouchBegin(0, kOutside); });
  game.StepSeconds(0.3f);
  EXPECT_TRUE(player->IsSquashing());
  game.Step([](mb::Input& in) { in.TouchEnd(0, kOutside); });
  EXPECT_FALSE(player->IsGrounded());
  // The peak has to be gathered during the flight, since the position after landing no longer
  // shows it.
  float top = blob.Position().y;
  ASSERT_TRUE(game.StepUntil([&] {
    top = std::max(top, blob.Position().y);
    return player->IsGrounded();
  }));
  EXPECT_GT(top, 5);
  EXPECT_GE(blob.Position().y, 0) << "it landed on the course, not below it";
  EXPECT_FLOAT_EQ(mallowby::PlayManager::Instance()->CurrentDistance.Value(), blob.Position().x - startX);
}

}  // namespace
