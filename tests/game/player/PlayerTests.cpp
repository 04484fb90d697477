// The player's start-up, walking, touch actions, size contacts and the stage's commands.
#include "engine/core/Assets.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "game/base/GameState.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/ToonAnimator.h"
#include "game/persistence/SaveData.h"
#include "tests/game/player/PlayerWorld.h"

namespace mbtest {
namespace {

using mallowby::GameState;
using mallowby::PlayerController;
using mallowby::SaveData;

// Takes the blob through the stages of a run and checks its public state: the start from saved
// values, walking, squash, jump, spin, blob contacts, crash, rebirth, stop and a change of
// character. Saved values are written before MakePlayer(), because the start reads them; the tests
// then look at player, animator and play. Touches act in the frame stepped after them, so a press
// or release needs a frame before its effect can be read. The fixture's own name hides the
// inherited Player(), so the object is reached as PlayerWorld::Player().
class Player : public PlayerWorld {
 protected:
  mb::Vec3 Pos() const { return PlayerWorld::Player().GetTransform().Position(); }
  // Squash and release: a jump from the ground.
  void JumpNow() {
    TouchDown();
    Step();
    TouchUp();
    Step();
  }
};

TEST(PlayerMath, SpeedFactorFollowsTheSize) {
  // The expected factors follow 1 + size / 20 between 0 and 20, so 10 gives 1.5. Outside that
  // range the ends hold: 40 still gives 2 and -3 gives 1.
  struct Speed {
    float size, factor;
  } speeds[] = {{0, 1}, {1, 1.05f}, {10, 1.5f}, {20, 2}, {40, 2}, {-3, 1}};
  for (const Speed& c : speeds) EXPECT_FLOAT_EQ(PlayerController::SpeedFactor(c.size), c.factor) << c.size;
}

TEST_F(Player, StartsStandingAtItsStoredSizeOnThePlayerLayer) {
  SaveData::SetInt("PlayerScale", 3);
  MakePlayer({2, 0, 0});
  EXPECT_FLOAT_EQ(play->CurrentSize.Value(), 3);
  EXPECT_FLOAT_EQ(player->Size(), 3);
  EXPECT_FLOAT_EQ(player->FirstSize(), 3);
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 0);
  EXPECT_FLOAT_EQ(player->FirstPositionX(), 2);
  EXPECT_EQ(PlayerWorld::Player().Layer(), Layer("Player"));
  EXPECT_EQ(Wrapper().GetGameObject().Layer(), Layer("Player"));
  // The height is 2 x size + 7, so 3 gives 13; a blob left at size 1 would give 9.
  EXPECT_FLOAT_EQ(animator->MaxHeight(), 13) << "the late start grows the blob to its size";
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(SaveData::GetInt("controllable_jumping", -1), 0) << "a fresh save stores the flag off";
  Step(30);
  EXPECT_FLOAT_EQ(Pos().x, 2) << "it stands until the run starts";
}

TEST_F(Player, AStoredControllableJumpingFlagIsKept) {
  SaveData::SetInt("controllable_jumping", 1);
  MakePlayer();
  EXPECT_EQ(SaveData::GetInt("controllable_jumping", -1), 1);
  // With the flag on, a blob of size 1 reaches 12 instead of 2 x 1 + 7 = 9, which shows that the
  // stored flag was used as well as kept.
  EXPECT_FLOAT_EQ(animator->MaxHeight(), 12);
}

TEST_F(Player, WalksFasterWhenBiggerAndReportsTheDistance) {
  struct Case {
    float size, perSecond;
  } cases[] = {{1, 1.05f}, {10, 1.5f}, {30, 2}};
  for (const Case& c : cases) {
    MakePlayer({2, 0, 0});
    play->CurrentSize = c.size;
    player->speed = 1;
    player->Walk(true);
    // Sixty frames make one second, so the distance equals speed 1 times the factor for the size;
    // size 30 is past the cap at 20 and gets 2.
    Step(60);
    EXPECT_NEAR(Pos().x - 2, c.perSecond, 1e-3f) << c.size;
    EXPECT_NEAR(play->CurrentDistance.Value(), Pos().x - 2, 1e-3f) << "the distance since the start";
    World().DestroyImmediate(&PlayerWorld::Player());
  }
}

TEST_F(Player, GrowsAndShrinksThroughCurrentSize) {
  MakePlayer();
  play->CurrentSize = 4;
  EXPECT_FLOAT_EQ(player->Size(), 4) << "the mirror follows at once";
  player->IncreaseSize(1);
  EXPECT_FLOAT_EQ(play->CurrentSize.Value(), 5);
  EXPECT_FLOAT_EQ(player->Size(), 5);
  EXPECT_FLOAT_EQ(Wrapper().GetGameObject().GetComponent<mb::BoxCollider>()->Size().x, 5);
  EXPECT_FLOAT_EQ(animator->MaxHeight(), 17);
}

TEST_F(Player, ASquashThenReleaseJumpsFullAndLandsBackOnTheGround) {
  Ground(-5, 100, 0);
  MakePlayer();
  TouchDown();
  Step();
  EXPECT_TRUE(player->IsSquashing());
  EXPECT_TRUE(player->IsTouching());
  EXPECT_TRUE(player->IsGrounded());
  Step(5);
  TouchUp();
  Step();
  EXPECT_FALSE(player->IsGrounded());
  EXPECT_FALSE(player->IsSquashing());
  EXPECT_FALSE(player->IsTouching());
  EXPECT_FLOAT_EQ(player->Power(), kStep) << "a release leaves one frame of power, not 0";
  float top = 0;
  ASSERT_TRUE(StepUntil([&] {
    top = std::max(top, Pos().y);
    return player->IsGrounded();
  }));
  EXPECT_NEAR(top, 9, 1e-3f) << "without controllable jumping every jump is full: 2 x 1 + 7";
  EXPECT_FLOAT_EQ(Pos().y, 0);
  EXPECT_FALSE(player->IsSpined());
  const float landed = Pos().y;
  Step(30);
  EXPECT_FLOAT_EQ(Pos().y, landed) << "the landing stopped the fall";
}

TEST_F(Player, WithControllableJumpingTheHoldSetsTheHeight) {
  SaveData::SetInt("controllable_jumping", 1);
  Ground(-5, 100, 0);
  MakePlayer();
  TouchDown();
  Step(7);
  // Power is read before the release, since the release puts it back to one frame. Seven held
  // frames on top of the one left over make 8 / 60 = 0.133 s, and the jump's height is the share
  // Charge() gives for that, times the full 12.
  const float held = player->Power();
  EXPECT_NEAR(held, 8 * kStep, 1e-5f) << "one frame of power from the last release, then every held frame";
  TouchUp();
  float top = 0;
  ASSERT_TRUE(StepUntil([&] {
    top = std::max(top, Pos().y);
    return player->IsGrounded();
  }));
  EXPECT_NEAR(top, mallowby::ToonAnimator::Charge(held, 0.25f) * 12, 1e-3f);
}

TEST_F(Player, ASpinDuringARiseStopsTheRiseAndHoversOncePerAirbornePhase) {
  Ground(-5, 100, 0);
  MakePlayer();
  player->Walk(true);
  JumpNow();
  // The press has to come while the blob is in the air: on the ground it would squash instead of
  // spin.
  Step(6);
  TouchDown();
  Step();
  EXPECT_TRUE(player->IsSpinning());
  // IsSpinning() ends with the spin, while IsSpined() is what a landing clears, so the blob gets
  // one spin for each time in the air.
  EXPECT_TRUE(player->IsSpined());
  const mb::Vec3 hover = Pos();
  Step(60);
  EXPECT_FLOAT_EQ(Pos().y, hover.y) << "it hovers";
  EXPECT_GT(Pos().x, hover.x) << "and goes on walking";
  TouchUp();
  Step(2);
  EXPECT_FALSE(player->IsSpinning());
  EXPECT_LT(Pos().y, hover.y) << "a release during the spin drops it";
  TouchDown();
  Step();
  EXPECT_FALSE(player->IsSpinning()) << "a second spin in the same airborne phase is refused";
  TouchUp();
  ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }));
  EXPECT_FALSE(player->IsSpined()) << "a landing gives the spin back";
}

TEST_F(Player, ASpinNeverReleasedEndsAfterItsDurationWithAFall) {
  Ground(-5, 100, 0);
  MakePlayer();
  JumpNow();
  Step(6);
  TouchDown();
  Step();
  const float hover = Pos().y;
  // With the frame that started the spin this makes 119 frames, one short of 2 s. Three more make
  // 122, so the spin is over and the fall has begun to lower the blob.
  Step(118);
  EXPECT_TRUE(player->IsSpinning());
  EXPECT_FLOAT_EQ(Pos().y, hover);
  Step(3);
  EXPECT_FALSE(player->IsSpinning());
  EXPECT_TRUE(player->IsTouching()) << "the finger is still down";
  EXPECT_LT(Pos().y, hover);
}

TEST_F(Player, AReleaseWithNothingGoingOnChangesOnlyTheTouchFlags) {
  // There is no ground here; the blob counts as grounded from its start and stays so through the
  // release.
  MakePlayer();
  TouchUp();
  Step();
  EXPECT_TRUE(player->IsGrounded());
  EXPECT_FALSE(player->IsSquashing());
  EXPECT_FALSE(player->IsSpinning());
  EXPECT_FALSE(player->IsTouching());
  EXPECT_FLOAT_EQ(player->Power(), kStep);
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {1, 1, 1}));
}

// Squashed on a ledge, walking off it, onto lower ground at y = -3.
class SquashedWalkOff : public Player {
 protected:
  void SetUp() override {
    Ground(-5, 1, 0);
    Ground(1, 100, -3);
    MakePlayer();
    player->speed = 4;
    player->Walk(true);
    TouchDown();
    Step();
    // The press comes while the blob is still on the ledge, so it leaves squashed. If it never
    // leaves, this fatal check fails and GoogleTest skips the test's body.
    ASSERT_TRUE(StepUntil([&] { return !player->IsGrounded(); }));
  }
};

TEST_F(SquashedWalkOff, LeavesTheLedgeStillSquashedAndAReleaseInTheAirDoesNotJump) {
  EXPECT_TRUE(player->IsSquashing());
  EXPECT_TRUE(Near(Wrapper().LocalScale(), {2, 0.1f, 2}, 0.05f)) << "the squash stays while it falls";
  TouchUp();
  Step();
  EXPECT_FALSE(player->IsSquashing());
  EXPECT_FALSE(player->IsGrounded());
  // The height is taken after the release's frame, so the next frame shows the direction: a jump
  // would raise it.
  const float y = Pos().y;
  Step();
  EXPECT_LT(Pos().y, y) << "no jump: it goes on falling";
  ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }));
  EXPECT_FLOAT_EQ(Pos().y, -3);
}

TEST_F(SquashedWalkOff, LandingWhileHoldingStaysSquashedOnTheGroundAndTheReleaseJumps) {
  ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }));
  EXPECT_TRUE(player->IsSquashing());
  Step(30);
  EXPECT_FLOAT_EQ(Pos().y, -3) << "the fall ended with the landing";
  TouchUp();
  Step(3);
  EXPECT_FALSE(player->IsGrounded());
  EXPECT_GT(Pos().y, -3);
}

TEST_F(Player, BlobContactsChangeTheSizeAndEndTheRunBelowHalf) {
  // The run ends when the size falls below 0.5, and not at it: 2 - 1.5 = 0.5 goes on, 2 - 1.51 =
  // 0.49 does not. In the goal state the same 0.49 gives Success and leaves the model shown.
  struct Case {
    const char* name;
    int startSize;
    const char* tag;
    float blobSize;
    GameState state, expected;
    float size;
    bool crashed;
  } cases[] = {
      {"a friend adds its size", 1, "ItemBigger", 2.5f, GameState::Playing, GameState::Playing, 3.5f, false},
      {"an enemy leaving exactly 0.5 is survived", 2, "Enemy", 1.5f, GameState::Playing, GameState::Playing, 0.5f, false},
      {"an enemy leaving 0.49 ends the run", 2, "Enemy", 1.51f, GameState::Playing, GameState::GameOver, 0.49f, true},
      {"in the goal state the blob is not destroyed", 2, "Enemy", 1.51f, GameState::Goal, GameState::Success, 0.49f,
       false},
  };
  for (const Case& c : cases) {
    SaveData::SetInt("PlayerScale", c.startSize);
    Ground(-5, 100, 0);
    MakePlayer();
    play->UpdateState(c.state);
    player->Walk(true);
    mb::GameObject* blob = Blob(c.tag, c.blobSize, {2, 0.5f, 0});
    ASSERT_TRUE(StepUntil([&] { return play->CurrentSize.Value() != c.startSize; }, 120)) << c.name;
    EXPECT_NEAR(player->Size(), c.size, 1e-5f) << c.name;
    EXPECT_EQ(play->CurrentGameState(), c.expected) << c.name;
    EXPECT_EQ(player->IsGoal(), c.state == GameState::Goal) << c.name;
    const auto* mesh = Model().GetGameObject().GetComponent<mb::MeshRenderer>();
    EXPECT_EQ(mesh->Enabled(), !c.crashed) << c.name;
    EXPECT_EQ(Wrapper().GetGameObject().Layer(), Layer(c.crashed ? "Invincible" : "Player")) << c.name;
    const float collider = Wrapper().GetGameObject().GetComponent<mb::BoxCollider>()->Size().x;
    // A crash shrinks the contact box to 0, and a surviving blob's box takes its new size. The
    // goal case fits neither: its size is 0.49 but the box keeps the start size 2.
    EXPECT_FLOAT_EQ(collider, c.crashed ? 0 : (c.size >= 0.5f ? c.size : float(c.startSize))) << c.name;
    World().DestroyImmediate(blob);
    World().DestroyImmediate(&PlayerWorld::Player());
    // play is kept from case to case while the player is rebuilt, so the state is put back by
    // hand.
    play->UpdateState(GameState::Menu);
  }
}

TEST_F(Player, ARebornBlobGetsItsStartSizeAndBlinksInvincibleForOnePointTwoSeconds) {
  SaveData::SetInt("PlayerScale", 2);
  Ground(-5, 100, 0);
  MakePlayer();
  // A character's detail (ears, a hat) is a mesh of its own under the model: it goes with the body.
  auto* ears = World().CreateGameObject("Ears", &Model())->AddComponent<mb::MeshRenderer>();
  play->UpdateState(GameState::Playing);
  player->Walk(true);
  mb::GameObject* enemy = Blob("Enemy", 1.9f, {2, 0.5f, 0});
  ASSERT_TRUE(StepUntil([&] { return play->CurrentGameState() == GameState::GameOver; }, 120));
  World().DestroyImmediate(enemy);
  const auto* mesh = Model().GetGameObject().GetComponent<mb::MeshRenderer>();
  const auto* face = Model().GetChild(0)->GetGameObject().GetComponent<mb::FaceSprite>();
  ASSERT_FALSE(mesh->Enabled());
  EXPECT_FALSE(ears->Enabled()) << "a crash hides the details too";
  EXPECT_FALSE(face->Enabled()) << "and the face";
  player->Reborn();
  EXPECT_FLOAT_EQ(play->CurrentSize.Value(), 2);
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 1);
  EXPECT_TRUE(mesh->Enabled()) << "shown at once";
  // The looks fall at frames 6, 18, 30, 42, 54 and 66, each in the middle of a beat of 12 frames
  // (0.2 s), so a switch that comes a frame early or late does not upset them. Six beats make 72
  // frames, or 1.2 s, and the last look at frame 78 is past them.
  struct Beat {
    int frames;
    bool shown;
  } beats[] = {{6, true}, {12, false}, {12, true}, {12, false}, {12, true}, {12, false}};
  for (const Beat& b : beats) {
    Step(b.frames);
    EXPECT_EQ(mesh->Enabled(), b.shown);
    EXPECT_EQ(ears->Enabled(), b.shown);
    EXPECT_EQ(face->Enabled(), b.shown);
    EXPECT_EQ(Wrapper().GetGameObject().Layer(), Layer("Invincible"));
  }
  Step(12);
  EXPECT_TRUE(mesh->Enabled());
  EXPECT_EQ(Wrapper().GetGameObject().Layer(), Layer("Player"));
}

TEST_F(Player, StopsAtAPositionRidesItsParentAndWalksOffDetached) {
  Ground(-5, 100, 0);
  MakePlayer();
  player->Walk(true);
  mb::GameObject* step = World().CreateGameObject("Step");
  step->GetTransform().SetPosition({3, 0, 0});
  player->Stop(3, &step->GetTransform());
  // Three units at 1.05 a second take about 2.9 s, or 172 frames, well within 300. The blob stops
  // in the first frame at or past 3, hence the check for at least 3.
  ASSERT_TRUE(StepUntil([&] { return player->CurrentSpeed() == 0; }, 300));
  EXPECT_GE(Pos().x, 3);
  EXPECT_EQ(PlayerWorld::Player().GetTransform().Parent(), &step->GetTransform());
  const float x = Pos().x;
  step->GetTransform().SetPosition({5, 0, 0});
  Step();
  EXPECT_NEAR(Pos().x, x + 2, 1e-4f) << "the blob moves with its parent";
  player->Walk(false);
  EXPECT_EQ(PlayerWorld::Player().GetTransform().Parent(), nullptr);
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 1);
  EXPECT_NEAR(Pos().x, x + 2, 1e-4f) << "detaching keeps the world position";

  player->Stop(0, nullptr);
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 0) << "already past x = 0: it stops in the routine's first step";
}

TEST_F(Player, SetFirstPosPutsItBackAtTheStartWithItsCurrentSize) {
  Ground(-5, 100, 0);
  MakePlayer({1, 0, 0});
  player->Walk(true);
  Step(60);
  play->CurrentSize = 2;
  player->SetFirstPos();
  EXPECT_TRUE(Near(Pos(), {1, 0, 0}, 1e-6f));
  EXPECT_FLOAT_EQ(player->FirstSize(), 2);
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 1);
}

TEST_F(Player, ChangingTheCharacterReplacesTheModelAndAdoptsItsFace) {
  World().Assets().AddPrefabText("ModelA", R"({"name": "ModelA", "components": [{"type": "MeshRenderer"}]})");
  World().Assets().AddPrefabText(
      "ModelB", R"({"name": "ModelB", "components": [{"type": "MeshRenderer"}],
                    "children": [{"name": "Face", "components": [{"type": "FaceSprite"}]}]})");
  mb::GameObject* holder = World().CreateGameObject("Resources");
  // The lists are filled while the holder is inactive, so the component becomes active with both
  // complete. An id and its prefab share an index: B is the second of each.
  holder->SetActive(false);
  auto* resources = holder->AddComponent<mallowby::ResourceManager>();
  resources->ids = {"A", "B"};
  resources->players = {World().LoadPrefab("ModelA"), World().LoadPrefab("ModelB")};
  holder->SetActive(true);
  MakePlayer();
  ASSERT_EQ(Model().GetGameObject().Name(), "ModelA") << "the start dresses the blob as the stored character";
  Model().SetLocalScale({1.5f, 1.5f, 1.5f});
  mb::GameObject* old = &Model().GetGameObject();
  player->ChangeCharacter("B");
  EXPECT_EQ(Model().GetGameObject().Name(), "ModelB") << "the new model is the wrapper's first child at once";
  EXPECT_TRUE(Near(Model().LocalScale(), {1.5f, 1.5f, 1.5f}, 1e-6f));
  EXPECT_EQ(animator->faceRenderer.Get(), Model().GetChild(0)->GetGameObject().GetComponent<mb::FaceSprite>());
  // The old model lives on until the next frame, so its id can still be read here; after that the
  // pointer must not be used and only the id can be asked about.
  const mb::ObjectId oldId = old->Id();
  Step();
  EXPECT_FALSE(World().Objects().IsAlive(oldId));
  EXPECT_EQ(Wrapper().ChildCount(), 1u);
}

}  // namespace
}  // namespace mbtest
