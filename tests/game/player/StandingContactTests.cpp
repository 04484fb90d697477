// Standing on the course's own prefabs: the player's contact volume keeps touching the ground it
// stands on at any height and while the ground moves under it, so a walking or riding blob never
// drops for a frame (a drop turns the next press into a spin instead of a jump).
#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/StepController.h"
#include "tests/game/player/PlayerWorld.h"

namespace mbtest {
namespace {

class StandingContact : public PlayerWorld {
 protected:
  mallowby::PlayerController* MakeRealPlayer(mb::Vec3 at) {
    mb::GameObject* p = World().Instantiate(World().LoadPrefab("Player"), at, {});
    if (!p) return nullptr;
    Step(2);  // start, then the late start one frame on
    auto* pc = p->GetComponent<mallowby::PlayerController>();
    // Onto the ground as in play: a hop that lands.
    Jump();
    if (!StepUntil([&] { return pc->IsGrounded(); })) return nullptr;
    return pc;
  }
  mb::GameObject* Place(const char* prefab, mb::Vec3 at, mb::Vec3 scale = {0, 0, 0}) {
    mb::GameObject* g = World().Instantiate(World().LoadPrefab(prefab), at, {});
    if (g && scale.x != 0) g->GetTransform().SetLocalScale(scale);
    return g;
  }
};

TEST_F(StandingContact, AWalkAlongGroundAtAnyHeightNeverLeavesIt) {
  struct Case {
    float size, top;
  };
  std::vector<Case> cases;
  for (float size : {1.0f, 2.5f, 4.0f})
    for (float top : {0.0f, 0.35f, 1.3f, 2.7f, 4.15f, 7.9f, -1.3f}) cases.push_back({size, top});
  for (const auto [size, top] : cases) {
    mb::GameObject* ground = Place("Ground", {10, top, 0}, {40, 6, 5});
    ASSERT_NE(ground, nullptr);
    mallowby::PlayerController* pc = MakeRealPlayer({-5, top, 0});
    ASSERT_NE(pc, nullptr);
    ASSERT_TRUE(pc->IsGrounded());
    pc->IncreaseSize(size - 1);
    StepSeconds(0.5f);
    pc->Walk(true);
    mb::Transform& blob = pc->GetTransform();
    while (blob.Position().x < 15) {
      Step();
      ASSERT_TRUE(pc->IsGrounded()) << "size " << size << ", top " << top << ": dropped at x " << blob.Position().x;
      ASSERT_FLOAT_EQ(blob.Position().y, top) << "x " << blob.Position().x;
    }
    World().DestroyImmediate(&pc->GetGameObject());
    World().DestroyImmediate(ground);
  }
}

TEST_F(StandingContact, ABlobOnAStepThatBobsUpAndDownRidesItWithoutDropping) {
  struct Case {
    const char* prefab;
    float y;
    mb::Vec3 range;
  } cases[] = {{"MovingStep", 1, {0, 3, 0}}, {"MovingStep", 2.5f, {0, -2, 0}}, {"RideStep", 1.5f, {0, 4, 0}}};
  for (const Case& c : cases) {
    mb::GameObject* step = Place(c.prefab, {0, c.y, 0});
    ASSERT_NE(step, nullptr);
    auto* mover = step->GetComponent<mallowby::StepController>();
    ASSERT_NE(mover, nullptr);
    mover->moveRange = c.range;
    mallowby::PlayerController* pc = MakeRealPlayer({-1, c.y, 0});
    ASSERT_NE(pc, nullptr);
    if (mover->playWithRide) mover->StartMove();
    // Standing (not walking) for three whole trips down and up.
    mb::Transform& blob = pc->GetTransform();
    float lowest = c.y, highest = c.y;
    for (int frame = 0; frame < 6 * 60; ++frame) {
      Step();
      ASSERT_TRUE(pc->IsGrounded()) << c.prefab << " from " << c.y << ": dropped at step y "
                                    << step->GetTransform().Position().y << " frame " << frame;
      lowest = std::min(lowest, blob.Position().y);
      highest = std::max(highest, blob.Position().y);
    }
    EXPECT_NEAR(lowest, std::min(c.y, c.y + c.range.y), 0.05f) << c.prefab << ": rode it all the way down";
    EXPECT_NEAR(highest, std::max(c.y, c.y + c.range.y), 0.05f) << c.prefab << ": and all the way up";
    World().DestroyImmediate(&pc->GetGameObject());
    World().DestroyImmediate(step);
  }
}

}  // namespace
}  // namespace mbtest
