// The real player on a small course: blob, coin and star contacts against the size, the stars and
// the coin ledger, and a stop sign on a ride step (the blob stops at the sign, the step carries it,
// a jump frees it and the step returns).
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/base/GameState.h"
#include "game/core/PlayManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"
#include "game/gameplay/BlobController.h"
#include "game/gameplay/CoinController.h"
#include "game/gameplay/PlayerColliderController.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/RayCollider.h"
#include "game/gameplay/StarController.h"
#include "game/gameplay/StepController.h"
#include "game/gameplay/StopSignController.h"
#include "game/gameplay/ToonAnimator.h"
#include "tests/game/course/CourseWorld.h"

namespace {

using mallowby::GameState;
using mallowby::PlayerController;

// Builds a player by hand from the parts that the controllers look for, on flat ground. The tests
// add objects along x and let the player walk through them by its own movement.
class PlayerCourse : public mbtest::CourseWorld {
 protected:
  PlayerCourse() {
    mb::World& world = World();
    // Ground with its pivot at the top surface, from x = -20 to 180.
    mb::GameObject* ground = world.CreateGameObject("Ground");
    ground->SetTag("Ground");
    ground->SetLayer(world.Layers().IndexOf("Ground"));
    ground->GetTransform().SetPosition({80, 0, 0});
    auto* box = ground->AddComponent<mb::BoxCollider>();
    box->SetSize({200, 1, 10});
    // A box of height 1 centred half a unit down has its top at y = 0, the height on which the
    // player's pivot stands.
    box->SetCenter({0, -0.5f, 0});
    box->SetTrigger(true);

    stage = Stage();
    mb::GameObject* p = world.CreateGameObject("Player");
    mb::GameObject* contact = world.CreateGameObject("Contact", &p->GetTransform());
    // The tag sits on this child and not on the root, so pickups and signs meet the player through
    // the contact volume. When a jump lifts the player, this volume rises with it.
    contact->SetTag("Player");
    contact->GetTransform().SetLocalPosition({0, 0.5f, 0});
    auto* contactBox = contact->AddComponent<mb::BoxCollider>();
    contactBox->SetTrigger(true);
    contact->AddComponent<mallowby::PlayerColliderController>();
    mb::GameObject* wrapper = world.CreateGameObject("SquashWrapper", &p->GetTransform());
    wrapper->AddComponent<mb::BoxCollider>()->SetCenter({0, 0.5f, 0});
    mb::GameObject* model = world.CreateGameObject("Model", &wrapper->GetTransform());
    model->AddComponent<mb::MeshRenderer>();
    mb::GameObject* probe = world.CreateGameObject("Probe", &p->GetTransform());
    probe->GetTransform().SetLocalScale({0.5f, 1, 0.5f});
    probe->AddComponent<mallowby::RayCollider>();
    player = p->AddComponent<PlayerController>();
    player->speed = 10;
    // The controller and the animator must hold the same wrapper object, as both act on the one
    // squash.
    player->squashWrapper = mb::Ref<mb::GameObject>(wrapper);
    auto* animator = p->AddComponent<mallowby::ToonAnimator>();
    animator->squashWrapper = mb::Ref<mb::GameObject>(wrapper);
    // The stage needs its player before StartRun() calls StageManager::StartGame().
    stage->player = mb::Ref<mb::GameObject>(p);
    // A known size of 1 is the base of the sums in the tests: 1 + 2 = 3, 3 - 1.5 = 1.5 and 1 - 0.6
    // = 0.4. The three frames let the components start before a run begins.
    play->CurrentSize = 1;
    Step(3);
  }

  void StartRun() {
    play->UpdateState(GameState::Playing);
    coins->StartGame();
    play->CurrentStar = 0;
    stage->StartGame();
  }
  float PlayerX() { return player->GetTransform().Position().x; }
  // Steps until the player's x reaches `x` (or `maxSeconds` pass).
  void WalkTo(float x, float maxSeconds = 20) {
    // The player moves by itself here; the loop only lets frames pass. It returns without a
    // failure when the time runs out, so callers have to check the result they expect.
    for (int i = 0; i < static_cast<int>(maxSeconds / kStep) && PlayerX() < x; ++i) Step();
  }
  // A short hold and release on the ground: a squash, then a jump.
  void Tap() {
    // The hold lasts three frames before the release, and the frame after it lets the jump begin.
    // The player should be on the ground when this is called.
    player->TouchDownAction();
    Step(3);
    player->TouchUpAction();
    Step();
  }

  // Both pointers are set in the constructor and belong to the world's objects, not to the test.
  mallowby::StageManager* stage = nullptr;
  PlayerController* player = nullptr;
};

TEST_F(PlayerCourse, ContactsGrowShrinkCountStarsAndPayCoins) {
  // The objects stand ten units apart at the height of the contact volume, and each walk ends five
  // units past one of them, so every check sees exactly one more contact.
  Blob(true, 2, {10, 0.5f, 0});
  mb::GameObject* coin = Volume("Coin", {20, 0.5f, 0});
  coin->AddComponent<mallowby::CoinController>();
  mb::GameObject* star = Volume("Star", {30, 0.5f, 0});
  star->AddComponent<mallowby::StarController>();
  Blob(false, 1.5f, {40, 0.5f, 0});
  coins->OwnedCoin = 10;
  StartRun();

  WalkTo(15);
  EXPECT_FLOAT_EQ(play->CurrentSize.Value(), 3) << "a friend of scale 2 adds 2";
  WalkTo(25);
  EXPECT_EQ(coins->earnedCoin, 1);
  EXPECT_EQ(coins->OwnedCoin.Value(), 11);
  WalkTo(35);
  EXPECT_EQ(play->CurrentStar.Value(), 1);
  WalkTo(45);
  EXPECT_FLOAT_EQ(play->CurrentSize.Value(), 1.5f) << "an enemy of scale 1.5 takes 1.5";
  EXPECT_EQ(play->CurrentGameState(), GameState::Playing);
  for (mb::Transform* child : BlobParent()->GetTransform().Children())
    EXPECT_EQ(child->GetGameObject().GetComponent<mallowby::BlobController>(), nullptr) << "both blobs went";
}

TEST_F(PlayerCourse, AnEnemyThatLeavesTheSizeBelowAHalfEndsTheRun) {
  Blob(false, 0.6f, {10, 0.5f, 0});
  StartRun();
  // The run is meant to end on the way, so x = 15 may not be reached; the limit of 3 s keeps the
  // wait short.
  WalkTo(15, 3);
  EXPECT_NEAR(play->CurrentSize.Value(), 0.4f, 1e-5);
  EXPECT_EQ(play->CurrentGameState(), GameState::GameOver);
}

// Adds a step that waits for a rider and a stop sign as its child. Once the blob becomes a child
// of the sign, moving the step moves all three.
class RideStep : public PlayerCourse {
 protected:
  RideStep() {
    mb::World& world = World();
    mb::GameObject* s = world.CreateGameObject("RideStep");
    s->GetTransform().SetPosition({30, 0, 0});
    step = s->AddComponent<mallowby::StepController>();
    step->moveRange = {40, 0, 0};
    step->speed = 4;
    step->playWithRide = true;
    // The sign stands 5 units along the step. Its box is 2 high around y = 1, so it reaches from
    // the ground to y = 2, and its pivot is exactly one unit above the blob's, which still counts
    // as a stop.
    sign = Volume("StopSign", {35, 1, 0}, {1, 2, 1}, &s->GetTransform());
    sign->AddComponent<mallowby::StopSignController>();
    Step();
  }
  mallowby::StepController* step = nullptr;
  mb::GameObject* sign = nullptr;
};

TEST_F(RideStep, TheBlobStopsAtTheSignTheStepCarriesItAJumpFreesItAndTheStepReturns) {
  StartRun();
  for (int i = 0; i < 600 && !step->MoveSequence().IsActive(); ++i) Step();  // the contact volume reaches the sign
  ASSERT_TRUE(step->MoveSequence().IsActive());
  StepSeconds(0.45f);
  EXPECT_NEAR(PlayerX(), 35, 0.2f) << "stopped at the sign's x";
  EXPECT_FLOAT_EQ(player->CurrentSpeed(), 0);
  EXPECT_EQ(player->GetTransform().Parent(), &sign->GetTransform()) << "a child of the sign";
  EXPECT_NEAR(step->GetTransform().Position().x, 30, 1e-4) << "the step waits 0.5 s";

  StepSeconds(0.05f + 2);  // half of a 4 s leg of 40 units, eased in and out: 20 units
  const float carried = step->GetTransform().Position().x - 30;
  EXPECT_NEAR(carried, 20, 0.5f);
  EXPECT_NEAR(PlayerX(), 35 + carried, 0.3f) << "the step carries the sign and the blob";

  Tap();  // a jump takes the contact volume out of the sign's volume
  StepSeconds(0.5f);
  EXPECT_EQ(player->GetTransform().Parent(), nullptr) << "walking again, detached";
  EXPECT_GT(player->CurrentSpeed(), 0);
  StepSeconds(4);
  // The blob is far ahead by now, so the step behind it sleeps (activity by distance); woken, it
  // stands where its return took it.
  World().ClearActivityRegion();
  Step();
  EXPECT_NEAR(step->GetTransform().Position().x, 30, 1e-3) << "the step returned to its start";
  EXPECT_GT(PlayerX(), 35 + carried + 5) << "the blob walked on";
}

TEST_F(RideStep, ABlobMoreThanOneUnitBelowTheSignWalksOn) {
  // With a height of 4 around y = 2.2 the box still begins at y = 0.2, so the contact happens.
  // Only the pivot, more than one unit above the blob, makes the sign let it pass.
  sign->GetTransform().SetPosition({35, 2.2f, 0});
  sign->GetComponent<mb::BoxCollider>()->SetSize({1, 4, 1});  // still reaches down to the blob
  StartRun();
  WalkTo(40, 5);
  EXPECT_GT(PlayerX(), 36);
  EXPECT_EQ(player->GetTransform().Parent(), nullptr);
  // One second is longer than the 0.5 s delay, so a sequence started by mistake would already have
  // moved the step.
  StepSeconds(1);
  EXPECT_NEAR(step->GetTransform().Position().x, 30, 1e-4) << "the step never started";
}

TEST_F(PlayerCourse, LeavingASignThatIsNotOnAStepOnlyRestartsTheWalk) {
  // This sign has no parent, so there is no step to start or to send back. Stopping, attaching and
  // the release by a jump must work without one.
  mb::GameObject* s = Volume("StopSign", {20, 1, 0}, {1, 2, 1});
  s->AddComponent<mallowby::StopSignController>();
  StartRun();
  WalkTo(19.5f, 5);
  // The walk ends just before the sign; this second gives the blob time to reach it and shows that
  // it stays there.
  StepSeconds(1);
  EXPECT_NEAR(PlayerX(), 20, 0.2f);
  EXPECT_EQ(player->GetTransform().Parent(), &s->GetTransform());
  Tap();
  StepSeconds(1);
  EXPECT_GT(PlayerX(), 25);
  EXPECT_EQ(player->GetTransform().Parent(), nullptr);
}

}  // namespace
