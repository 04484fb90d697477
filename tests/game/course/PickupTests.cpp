// Coins, stars, keys, bonus blocks, confetti triggers and the goal line against the coin ledger
// and the play state.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Assets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"
#include "game/gameplay/BonusCoinController.h"
#include "game/gameplay/BonusItemController.h"
#include "game/gameplay/CoinController.h"
#include "game/gameplay/GoalAreaController.h"
#include "game/gameplay/KeyController.h"
#include "game/gameplay/StarController.h"
#include "tests/game/course/CourseWorld.h"

namespace {

using mallowby::GameState;
using mbtest::CourseWorld;

// Compares by the absolute dot product, because q and -q describe the same rotation. The limit of
// 0.999 lets rotations about 5 degrees apart pass, and both arguments must be unit quaternions.
bool SameRotation(mb::Quat a, mb::Quat b) { return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) > 0.999f; }

// Gives the pickup tests a burst to watch, a player volume moved by hand and a started run. No
// PlayerController is involved: contacts arise only from volumes that a test places and then
// steps.
class Pickups : public CourseWorld {
 protected:
  // A burst (or confetti) system that is not playing yet.
  mb::ParticleSystem* Burst(mb::GameObject& owner) {
    mb::GameObject* fx = World().CreateGameObject("Fx", &owner.GetTransform());
    auto* ps = fx->AddComponent<mb::ParticleSystem>();
    ps->looping = false;
    // Clears any playing state at creation, so a later IsPlaying() can only be the result of a
    // contact.
    ps->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::ClearParticles);
    return ps;
  }
  // The player volume walks from x = -5 through every pickup on the x axis up to `toX`.
  void WalkTo(mb::GameObject& player, float toX) {
    const mb::Vec3 p = player.GetTransform().Position();
    // Moves a quarter unit per frame so that the volume overlaps each pickup for some frames and
    // does not jump across it. The last position lies below the target: from -5 to 6 it ends at
    // 5.75. A player already at the target or beyond gets no frame.
    for (float x = p.x; x < toX; x += 0.25f) {
      player.GetTransform().SetPosition({x, p.y, p.z});
      Step();
    }
  }
  // Tests set their own coin figures after this call, so that StartGame() cannot disturb them.
  void StartRun() {
    play->UpdateState(GameState::Playing);
    coins->StartGame();
    play->CurrentStar = 0;
  }
};

TEST_F(Pickups, ACoinPaysOneCoinToTheRunAndTheBalanceWhateverItsValue) {
  StartRun();
  coins->OwnedCoin = 100;
  mb::GameObject* coin = Volume("Coin", {0, 0, 0});
  auto* controller = coin->AddComponent<mallowby::CoinController>();
  // A value unlike 1 makes the rule visible: the balance has to go from 100 to 101, not to 107.
  controller->value = 7;
  controller->fxCrash = mb::Ref<mb::ParticleSystem>(Burst(*coin));
  // A Ref can be tested after its object is gone, which the raw pointer does not allow.
  mb::Ref<mb::GameObject> coinRef(coin);
  // Any entering volume collects it: no tag is needed, and two volumes at once pay once.
  mb::GameObject* a = Volume("Anything", {-5, 0, 0});
  mb::GameObject* b = Volume("Another", {-5, 0, 0});
  Step();
  // Both volumes are moved before one shared Step(), so the two entries fall in the same frame,
  // before the coin has left the world. Paying for each of them would give 2.
  a->GetTransform().SetPosition({0, 0, 0});
  b->GetTransform().SetPosition({0.2f, 0, 0});
  Step();
  EXPECT_FALSE(coinRef);
  EXPECT_EQ(coins->earnedCoin, 1);
  EXPECT_EQ(coins->OwnedCoin.Value(), 101);
}

TEST_F(Pickups, ACoinSpinsAFullTurnEveryFiveSeconds) {
  mb::GameObject* coin = Volume("Coin", {0, 0, 0});
  coin->AddComponent<mallowby::CoinController>();
  Step();
  // Half of the 5 s loop under quadratic ease-out is 1 - 0.5 x 0.5 = 0.75 of 360 degrees, which is
  // 270. Another 5 s later the second loop is at its own half, so the angle must match again.
  StepSeconds(2.5f);
  EXPECT_TRUE(SameRotation(coin->GetTransform().Rotation(), mb::Quat::AngleAxis(270, mb::Vec3::Up())))
      << "three quarters of the turn half way through: quadratic ease-out";
  StepSeconds(5.0f);
  EXPECT_TRUE(SameRotation(coin->GetTransform().Rotation(), mb::Quat::AngleAxis(270, mb::Vec3::Up())))
      << "every loop makes the same whole turn";
}

TEST_F(Pickups, AStarCountsOnceForThePlayerAndThenSpins) {
  StartRun();
  mb::GameObject* star = Volume("Star", {0, 0, 0});
  auto* controller = star->AddComponent<mallowby::StarController>();
  // This volume overlaps the star from the first frame, so an untagged contact does happen and has
  // to be ignored.
  mb::GameObject* notPlayer = Volume("Other", {0, 0, 0});
  Step();
  EXPECT_EQ(play->CurrentStar.Value(), 0) << "only the player counts a star";
  (void)notPlayer;

  mb::GameObject* player = PlayerVolume({-5, 0, 0});
  WalkTo(*player, 5);
  EXPECT_TRUE(controller->IsGot());
  EXPECT_EQ(play->CurrentStar.Value(), 1);
  // The walk ended at x = 4.75, clear of the star, which makes this jump a fresh entry.
  player->GetTransform().SetPosition({0, 0, 0});  // a second touch
  Step();
  EXPECT_EQ(play->CurrentStar.Value(), 1);
  EXPECT_TRUE(star->ActiveInHierarchy()) << "the star stays";
  // The star's spin is the one tween expected in this world. A second touch that started another
  // spin would make it 2.
  const size_t spinning = World().Get<mb::TweenManager>()->ActiveCount();
  EXPECT_EQ(spinning, 1u);
}

TEST_F(Pickups, AKeyRemovesItself) {
  mb::GameObject* key = World().CreateGameObject("Key");
  mb::Ref<mb::GameObject> ref(key);
  mb::GameObject* player = PlayerVolume({0, 0, 0});
  // The key is taken by a direct call, not by a contact. Its removal is checked only after a
  // frame, as the object may outlive the call itself.
  key->AddComponent<mallowby::KeyController>()->GetKey(player->GetTransform());
  Step();
  EXPECT_FALSE(ref);
}

TEST_F(Pickups, BonusBlocksSetTheMultiplierAndTheLastEndsTheRunAsASuccess) {
  StartRun();
  // The multiplier blocks are tried in the Goal state, after the run has started, and that state
  // must hold until the last block is touched.
  play->Goal();
  struct Block {
    float x;
    int rate;
    bool last;
  };
  // The second rate is lower than the first on purpose: ending with 2 shows that the latest block
  // wins, not the highest. The block at 8 lies beyond the first walk, which stops at 5.75.
  const Block blocks[] = {{0, 5, false}, {4, 2, false}, {8, 9, true}};
  mallowby::BonusItemController* made[3] = {};
  mb::ParticleSystem* confetti[3] = {};
  for (int i = 0; i < 3; ++i) {
    mb::GameObject* g = Volume("Bonus", {blocks[i].x, 0, 0});
    made[i] = g->AddComponent<mallowby::BonusItemController>();
    made[i]->bonusRate = blocks[i].rate;
    made[i]->isLastBonus = blocks[i].last;
    confetti[i] = Burst(*g);
    made[i]->paperShower = mb::Ref<mb::GameObject>(&confetti[i]->GetGameObject());
  }
  // Run and balance start out equal, as if the 40 coins had already been paid one by one. The end
  // of the run then adds only the surplus, 40 x 8 = 320, for a total of 360.
  coins->earnedCoin = 40;
  coins->OwnedCoin = 40;
  mb::GameObject* player = PlayerVolume({-5, 0, 0});
  WalkTo(*player, 6);
  EXPECT_EQ(coins->bonusRate, 2) << "the rate of the last block touched";
  EXPECT_TRUE(confetti[0]->IsPlaying());
  EXPECT_TRUE(confetti[1]->IsPlaying());
  EXPECT_EQ(play->CurrentGameState(), GameState::Goal);

  player->GetTransform().SetPosition({0, 0, 0});  // back over the first block: it acts once
  Step();
  EXPECT_EQ(coins->bonusRate, 2);

  int published = 0;
  // Counting starts just before the last block. Subscribing must not deliver the current state by
  // itself, or the final count would be 2.
  play->OnGameStateChanged().Subscribe([&](const mallowby::State&) { ++published; }).AddTo(*player);
  player->GetTransform().SetPosition({8, 0, 0});
  Step();
  EXPECT_EQ(play->CurrentGameState(), GameState::Success);
  EXPECT_EQ(coins->bonusRate, 9);
  EXPECT_EQ(coins->OwnedCoin.Value(), 40 * 9) << "the multiplier's surplus is credited at the end";
  // Leaving and coming back makes a second real entry into the last block, which must publish
  // nothing more.
  player->GetTransform().SetPosition({0, 0, 0});
  Step();
  player->GetTransform().SetPosition({8, 0, 0});
  Step();
  EXPECT_EQ(published, 1) << "the last block ends the run on its first touch only";
}

TEST_F(Pickups, BonusBlocksIgnoreVolumesThatAreNotThePlayer) {
  StartRun();
  mb::GameObject* g = Volume("Bonus", {0, 0, 0});
  auto* block = g->AddComponent<mallowby::BonusItemController>();
  block->bonusRate = 5;
  // Marked as last so that a wrongly accepted contact would show up three times: in the flag, in
  // the rate and in the state.
  block->isLastBonus = true;
  Volume("Other", {0, 0, 0});
  Step(2);
  EXPECT_FALSE(block->Collided());
  EXPECT_EQ(coins->bonusRate, 1);
  EXPECT_EQ(play->CurrentGameState(), GameState::Playing);
}

TEST_F(Pickups, TheGoalLineSetsGoalOnEveryEntryAndThrowsItsConfetti) {
  StartRun();
  mb::GameObject* line = Volume("GoalLine", {0, 0, 0});
  auto* goal = line->AddComponent<mallowby::GoalAreaController>();
  mb::ParticleSystem* confetti = Burst(*line);
  goal->paperShower = mb::Ref<mb::GameObject>(&confetti->GetGameObject());
  int goals = 0;
  play->OnGameStateChanged()
      .Subscribe([&](const mallowby::State& s) { goals += s.CurrentGameState == GameState::Goal; })
      .AddTo(*line);
  mb::GameObject* player = PlayerVolume({-5, 0, 0});
  WalkTo(*player, 2);
  EXPECT_EQ(play->CurrentGameState(), GameState::Goal);
  EXPECT_TRUE(confetti->IsPlaying());
  EXPECT_TRUE(log.Contains("Goal"));
  player->GetTransform().SetPosition({-5, 0, 0});
  Step();
  player->GetTransform().SetPosition({0, 0, 0});
  Step();
  EXPECT_EQ(goals, 2);
}

TEST_F(Pickups, AConfettiTriggerMakesACopyTwentyUnitsBeyondOnEveryEntry) {
  World().Assets().AddPrefabText("Confetti",
                                 R"({"name": "Confetti", "transform": {"rotation": [-90, 0, 0]}, "components": [
                                      {"type": "ParticleSystem", "playOnAwake": false}]})");
  mb::GameObject* area = World().CreateGameObject("GoalArea");
  area->GetTransform().SetPosition({100, 0, 0});
  // The trigger is a child of the area but stands at x = 110 in world space. The copies are
  // expected under the area too, at the trigger's place moved 20 along z: (110, 2, 20).
  mb::GameObject* trigger = Volume("Confetti Trigger", {110, 2, 0}, {1, 1, 1}, &area->GetTransform());
  auto* bonusCoin = trigger->AddComponent<mallowby::BonusCoinController>();
  bonusCoin->paperShower = World().LoadPrefab("Confetti");
  mb::GameObject* player = PlayerVolume({105, 2, 0});
  Step();
  player->GetTransform().SetPosition({110, 2, 0});
  Step();
  player->GetTransform().SetPosition({105, 2, 0});
  Step();
  player->GetTransform().SetPosition({110, 2, 0});
  Step();
  int copies = 0;
  for (mb::Transform* child : area->GetTransform().Children()) {
    // The comparison is on the whole name, so the trigger itself, "Confetti Trigger", is skipped
    // and only the copies are counted.
    if (child->GetGameObject().Name() != "Confetti") continue;
    ++copies;
    EXPECT_NEAR(child->Position().x, 110, 1e-4);
    EXPECT_NEAR(child->Position().y, 2, 1e-4);
    EXPECT_NEAR(child->Position().z, 20, 1e-4);
    EXPECT_TRUE(SameRotation(child->Rotation(), mb::Quat::Euler({-90, 0, 0}))) << "the template's own rotation";
  }
  EXPECT_EQ(copies, 2);
}

}  // namespace
