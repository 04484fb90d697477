// The effects and sounds of a run in the booted game, driven by taps as a player gives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/audio/RecordingHaptics.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/core/StageManager.h"
#include "game/gameplay/FXController.h"
#include "game/gameplay/PlayerController.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mbtest::GameWorld;

// Boots the whole game, starts a run with a tap and checks what the player then hears, sees and
// feels. The fixture takes the player from the stage and the effects from the player's own object,
// and keeps the recording device that lists each clip played. The tests step the game until a
// condition holds, then compare clips, voices, haptic cues and particle positions with what the
// run has just done.
constexpr mb::Vec2 kOutside{540, 700};

class RunEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.BootToMenu());
    auto* stage = mallowby::StageManager::Instance();
    ASSERT_NE(stage, nullptr);
    player = dynamic_cast<mallowby::PlayerController*>(stage->GetPlayerController());
    ASSERT_NE(player, nullptr);
    fx = player->GetGameObject().GetComponent<mallowby::FXController>();
    ASSERT_NE(fx, nullptr) << "the player prefab carries its effects";
    sounds = game.Engine().Audio().Recording();
    ASSERT_NE(sounds, nullptr);
    // Drops whatever was recorded during the boot, so that a test can compare the whole clip list.
    sounds->ClearHistory();
  }

  GameWorld game;
  mallowby::PlayerController* player = nullptr;
  mallowby::FXController* fx = nullptr;
  mb::RecordingAudioDevice* sounds = nullptr;
};

TEST_F(RunEffects, TheTapThatStartsARunSquashesJumpsAndLandsWithTheirSoundsInOrderAndAPuff) {
  mb::ParticleSystem* puff = fx->FXLand();
  ASSERT_NE(puff, nullptr);
  game.Tap(kOutside);
  ASSERT_EQ(game.State(), GameState::Playing);
  ASSERT_TRUE(game.StepUntil([&] { return player->IsGrounded(); }));
  // Taken as soon as the player is grounded, before it walks on; both checks of the puff's place
  // compare with this point.
  const mb::Vec3 landedAt = player->GetTransform().Position();
  EXPECT_EQ(sounds->ClipNames(), (std::vector<std::string>{"squash", "jump", "land"}));
  ASSERT_TRUE(game.StepUntil([&] { return puff->ParticleCount() > 0; }, 5));
  EXPECT_NEAR(puff->GetTransform().Position().x, landedAt.x, 0.01f);
  EXPECT_NE(fx->FXWalk(), nullptr);
  EXPECT_TRUE(fx->FXWalk()->IsPlaying()) << "the blob walks on in its dust";

  // The puff stays where the blob landed while the blob walks on.
  game.StepSeconds(0.5f);
  // Over 1 unit of travel gives the next check its force: a puff that followed the blob would miss
  // the 0.01 tolerance by far.
  EXPECT_GT(player->GetTransform().Position().x, landedAt.x + 1);
  EXPECT_NEAR(puff->GetTransform().Position().x, landedAt.x, 0.01f);
}

TEST_F(RunEffects, ACoinPickedUpOnTheRunChimesOnTheBlockChannelWithALightTap) {
  game.Tap(kOutside);
  ASSERT_TRUE(game.StepUntil([&] { return player->IsGrounded(); }));
  auto* haptics = dynamic_cast<mb::RecordingHaptics*>(game.World().Get<mb::Haptics>());
  ASSERT_NE(haptics, nullptr);
  haptics->Clear();
  // The start of the run has already recorded its own clips; without this the wait below would end
  // at once.
  sounds->ClearHistory();

  mb::World& world = game.World();
  // A little ahead and above, so the walk alone carries the blob into the coin, with no further
  // tap.
  const mb::Vec3 ahead = player->GetTransform().Position() + mb::Vec3{0.3f, 0.5f, 0};
  ASSERT_NE(world.Instantiate(world.LoadPrefab("Coin"), ahead, {}), nullptr);
  ASSERT_TRUE(game.StepUntil([&] { return !sounds->History().empty(); }, 30));
  EXPECT_EQ(sounds->ClipNames(), std::vector<std::string>{"coin"});
  mb::GameObject* blockChannel = world.FindByPath("AudioManager/BlockChannel");
  ASSERT_NE(blockChannel, nullptr);
  // The clip name does not tell the channel; the voice does.
  EXPECT_EQ(sounds->History().back().voice, blockChannel->GetComponent<mb::AudioSource>()->Voice());
  EXPECT_EQ(std::count(haptics->Cues().begin(), haptics->Cues().end(), mb::HapticCue::LightTap), 1);
}

}  // namespace
