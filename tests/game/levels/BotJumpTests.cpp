// The level bot's best play over one enemy that would end the run, at every size: it takes off by
// the enemy's near edge and its own width, so a big blob clears a big enemy (with a spin where a jump
// alone cannot carry it over) instead of touching it on the way up or down.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/gameplay/PlayerController.h"
#include "tests/support/GameWorld.h"
#include "tools/levelbot/LevelBot.h"

namespace {

using mallowby::GameState;

TEST(BotJump, TheBestPlayPassesAnEnemyAsBigAsTheBlobWithoutTouchingItAtAnySize) {
  mbtest::TempDir dir;
  const std::string file = dir.File("remote.json");
  std::ofstream(file) << R"({"tutorial_on": false})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  for (float size : {1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 9.0f}) {
    SCOPED_TRACE("size " + std::to_string(size));
    mbtest::GameWorld game({}, options);
    ASSERT_TRUE(game.BootToMenu());
    auto* stage = mallowby::StageManager::Instance();
    auto* pc = dynamic_cast<mallowby::PlayerController*>(stage->GetPlayerController());
    mb::GameObject* blobs = stage->blobs.Get();
    ASSERT_TRUE(pc && blobs);
    // The first level's first ground (x -6 to 45) with nothing on it but one enemy of the blob's size.
    mb::Transform& parent = blobs->GetTransform();
    for (size_t i = 0; i < parent.ChildCount(); ++i) parent.GetChild(i)->GetGameObject().SetActive(false);
    mb::World& world = game.World();
    mb::GameObject* enemy = world.Instantiate(world.LoadPrefab("EnemyBlob"), {22, 0, 0}, {}, &parent);
    ASSERT_TRUE(enemy);
    enemy->GetTransform().SetLocalScale({size, size, size});

    game.Tap(mbbot::LevelBot::kTouchPoint);
    ASSERT_EQ(game.State(), GameState::Playing);
    ASSERT_TRUE(game.StepUntil([&] { return pc->IsGrounded(); }));
    pc->IncreaseSize(size - pc->Size());
    mbbot::LevelBot bot(world);
    float smallest = size;
    while (game.State() == GameState::Playing && pc->GetTransform().Position().x < 40) {
      game.Step([&](mb::Input& in) { bot.Think(in); });
      smallest = std::min(smallest, pc->Size());
    }
    EXPECT_EQ(game.State(), GameState::Playing) << "the enemy ended the run";
    EXPECT_EQ(smallest, size) << "touched the enemy";
    EXPECT_GE(bot.Jumps(), 1);
  }
}

}  // namespace
