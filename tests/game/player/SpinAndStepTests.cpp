// Two things the player must feel right: a spin lasts its whole duration however soon it follows an
// earlier one, and walking from one ground volume onto the next (a moving step among them) is no fall.
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/StepController.h"
#include "tests/game/player/PlayerWorld.h"

namespace mbtest {
namespace {

class SpinAndStep : public PlayerWorld {
 protected:
  mb::Vec3 Pos() const { return Player().GetTransform().Position(); }
};

// The first spin is cut short by a release and the blob lands; the second starts about a second after
// the first, so a timer still running for the first would end the second long before its 2 s.
TEST_F(SpinAndStep, ASpinSoonAfterAnEarlierOneLastsItsFullDuration) {
  Ground(-5, 100, 0);
  MakePlayer();
  Jump();
  Step(6);
  TouchDown();
  Step();
  ASSERT_TRUE(player->IsSpinning());
  int sinceFirstSpin = 0;
  auto wait = [&](int frames) {
    Step(frames);
    sinceFirstSpin += frames;
  };
  TouchUp();
  wait(1);
  ASSERT_FALSE(player->IsSpinning());
  while (!player->IsGrounded() && sinceFirstSpin < 120) wait(1);
  ASSERT_TRUE(player->IsGrounded());
  wait(52 - sinceFirstSpin);  // so that the second spin starts 1 s after the first
  TouchDown();
  wait(1);
  TouchUp();
  wait(7);
  TouchDown();
  wait(1);
  ASSERT_EQ(sinceFirstSpin, 61);
  ASSERT_TRUE(player->IsSpinning());
  int spinFrames = 1;
  while (player->IsSpinning() && spinFrames < 240) {
    Step();
    ++spinFrames;
  }
  EXPECT_NEAR(spinFrames * kStep, 2, 2.5f * kStep) << "the second spin ran for its own 2 s";
}

// A blob that jumps on a ledge and walks on, over a step that slides back and forth along the
// course (overlapping the ledge at one end of its travel and touching it at the other), onto the next
// ground: one landing, on the ledge, and from then on it stands on the top of what it walks on.
TEST_F(SpinAndStep, WalkingOverAMovingStepOntoTheNextGroundNeverLeavesTheGround) {
  Ground(-5, 5, 1);
  mb::GameObject* step = Ground(4, 10, 1, 0.8f);
  auto* mover = step->AddComponent<mallowby::StepController>();
  mover->moveRange = {1, 0, 0};
  mover->speed = 0.6f;
  mb::GameObject* next = Ground(10, 40, 1);
  MakePlayer({-3, 1, 0});
  player->speed = 4;
  player->Walk(true);
  Jump();
  ASSERT_TRUE(StepUntil([&] { return player->IsGrounded(); }));
  ASSERT_LT(Pos().x, 3) << "it landed on the ledge";
  int landings = 1, framesInAir = 0;
  float lowest = Pos().y;
  bool wasGrounded = true;
  while (Pos().x < 16) {
    Step();
    if (player->IsGrounded() && !wasGrounded) ++landings;
    if (!player->IsGrounded()) ++framesInAir;
    wasGrounded = player->IsGrounded();
    lowest = std::min(lowest, Pos().y);
  }
  EXPECT_EQ(landings, 1) << "only the jump on the ledge lands";
  EXPECT_EQ(framesInAir, 0);
  EXPECT_FLOAT_EQ(lowest, 1) << "it never sank into the step or the next ground";
  ASSERT_EQ(player->Ground(), next) << "the ground it stands on is the one it walked onto";
  next->GetTransform().SetPosition({25, 2.5f, 0});
  Step();
  EXPECT_FLOAT_EQ(Pos().y, 2.5f) << "and it rides that ground, not the ledge it left";
}

}  // namespace
}  // namespace mbtest
