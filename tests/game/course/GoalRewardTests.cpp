// The goal area reads as a reward: in both goal layouts the bonus blocks carry their multipliers in
// type large enough for a phone, coloured on a scale that warms as the multiplier grows; a passed
// block cheers; a run that ends in the goal area throws a burst of confetti.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"
#include "game/gameplay/BonusItemController.h"
#include "game/gameplay/GoalController.h"
#include "tests/game/course/CourseWorld.h"

namespace {

using mallowby::BonusItemController;
using mallowby::GameState;
using mbtest::CourseWorld;

// A portrait phone; the goal area's labels are drawn in screen space, so their height on screen is
// the same wherever the goal camera frames the block.
constexpr mb::Vec2 kPhone{1080, 1920};
// A multiplier must stand at least this share of the screen's height to read at arm's length.
constexpr float kMinLabelShare = 0.06f;

// Red against blue: below 0 a cool colour, above 0 a warm one; gold and orange at the top.
float Warmth(mb::Color c) { return c.r - c.b; }

mb::Color ColorOf(mb::GameObject& block, const char* child) {
  mb::GameObject* g = block.Find(child);
  auto* mesh = g ? g->GetComponent<mb::MeshRenderer>() : nullptr;
  return mesh ? mesh->color : mb::Color{};
}

class GoalReward : public CourseWorld {
 protected:
  // The bonus blocks of a layout, in file order.
  std::vector<BonusItemController*> Blocks(const char* layout) {
    mb::GameObject* g = World().Instantiate(World().LoadPrefab(layout));
    std::vector<BonusItemController*> blocks;
    if (!g) return blocks;
    for (size_t i = 0; i < g->GetTransform().ChildCount(); ++i)
      if (auto* b = g->GetTransform().GetChild(i)->GetGameObject().GetComponent<BonusItemController>())
        blocks.push_back(b);
    return blocks;
  }
  void StartRun() {
    play->UpdateState(GameState::Playing);
    coins->StartGame();
  }
};

TEST_F(GoalReward, BothLayoutsShowEveryMultiplierLargeOnAScaleThatWarmsWithIt) {
  for (const char* layout : {"GoalLayoutA", "GoalLayoutB"}) {
    SCOPED_TRACE(layout);
    const std::vector<BonusItemController*> blocks = Blocks(layout);
    ASSERT_GE(blocks.size(), 2u);
    float warmth = -2;
    int rate = 0;
    for (BonusItemController* block : blocks) {
      mb::GameObject& g = block->GetGameObject();
      SCOPED_TRACE(g.Name());
      EXPECT_GT(block->bonusRate, rate) << "blocks in file order raise the multiplier";
      rate = block->bonusRate;

      const mb::Color tile = ColorOf(g, "Tile");
      EXPECT_GT(Warmth(tile), warmth) << "a higher multiplier is a warmer colour";
      warmth = Warmth(tile);
      const mb::Color arch = ColorOf(g, "Arch");
      EXPECT_EQ(Warmth(arch), Warmth(tile)) << "arch and tile share the block's colour";

      mb::GameObject* num = g.Find("RateCanvas/Num");
      ASSERT_NE(num, nullptr);
      auto* label = num->GetComponent<mb::Label>();
      auto* canvas = g.Find("RateCanvas")->GetComponent<mb::Canvas>();
      ASSERT_NE(label, nullptr);
      ASSERT_NE(canvas, nullptr);
      EXPECT_EQ(label->text, "x" + std::to_string(block->bonusRate));
      EXPECT_EQ(block->rateLabel.Get(), label);
      EXPECT_GE(label->fontSize * canvas->EffectiveScale(kPhone), kMinLabelShare * kPhone.y);
      EXPECT_FALSE(label->wrap) << "\"x10\" stays on one line";
      auto* rect = num->GetComponent<mb::RectTransform>();
      ASSERT_NE(rect, nullptr);
      EXPECT_GE(rect->sizeDelta.y, label->fontSize * BonusItemController::kLabelSwell)
          << "the label's box holds it when it swells";
    }
    EXPECT_LT(Warmth(ColorOf(blocks.front()->GetGameObject(), "Tile")), 0) << "the first block is cool";
    EXPECT_GT(Warmth(ColorOf(blocks.back()->GetGameObject(), "Tile")), 0.8f) << "the top block is gold";
  }
}

TEST_F(GoalReward, APassedBlockThrowsItsConfettiAndItsLabelSwellsAndSettles) {
  StartRun();
  play->Goal();
  mb::GameObject* block = World().Instantiate(World().LoadPrefab("BonusBlock"), mb::Vec3{0, 0, 0}, {});
  ASSERT_NE(block, nullptr);
  auto* controller = block->GetComponent<BonusItemController>();
  controller->bonusRate = 4;
  auto* label = controller->rateLabel.Get();
  ASSERT_NE(label, nullptr);
  auto* confetti = controller->paperShower->GetComponent<mb::ParticleSystem>();
  ASSERT_NE(confetti, nullptr);
  const float size = label->fontSize;
  const mb::Vec3 archScale = block->Find("Arch")->GetTransform().LocalScale();
  Step();
  EXPECT_FALSE(confetti->IsPlaying());

  mb::GameObject* player = PlayerVolume({-3, 1, 0});
  Step();
  player->GetTransform().SetPosition({0, 1, 0});
  Step();
  EXPECT_EQ(coins->bonusRate, 4);
  EXPECT_TRUE(confetti->IsPlaying());
  StepSeconds(BonusItemController::kCheerRise);
  EXPECT_GT(label->fontSize, size * 1.3f) << "the multiplier swells as the blob passes";
  EXPECT_GT(block->Find("Arch")->GetTransform().LocalScale().x, archScale.x * 1.15f);
  StepSeconds(BonusItemController::kCheerSettle + 0.1f);
  EXPECT_NEAR(label->fontSize, size, 1e-3) << "and settles back";
  EXPECT_NEAR(block->Find("Arch")->GetTransform().LocalScale().x, archScale.x, 1e-4);
}

class GoalCelebration : public GoalReward {
 protected:
  GoalCelebration() {
    World().Assets().AddPrefabText("EmptyLayout", R"({"name": "EmptyLayout"})");
    mb::GameObject* g = World().CreateGameObject("Goal");
    g->GetTransform().SetPosition({200, 0, 0});
    goal = g->AddComponent<mallowby::GoalController>();
    goal->preGoalA = goal->preGoalB = World().LoadPrefab("EmptyLayout");
    goal->successConfetti = World().LoadPrefab("GoalConfetti");
    Step();
  }
  // The bursts thrown so far (children of the goal other than its layout).
  std::vector<mb::ParticleSystem*> Bursts() {
    std::vector<mb::ParticleSystem*> out;
    mb::Transform& tr = goal->GetTransform();
    for (size_t i = 0; i < tr.ChildCount(); ++i)
      if (auto* ps = tr.GetChild(i)->GetGameObject().GetComponent<mb::ParticleSystem>()) out.push_back(ps);
    return out;
  }

  mallowby::GoalController* goal = nullptr;
};

TEST_F(GoalCelebration, ARunThatEndsInTheGoalAreaThrowsConfettiOverTheGoal) {
  ASSERT_TRUE(goal->successConfetti);
  StartRun();
  play->Goal();
  Step();
  EXPECT_TRUE(Bursts().empty()) << "the goal line has its own confetti; the burst waits for the end";
  play->EndGame();  // the blob shrank on the wall, or touched the last block
  ASSERT_EQ(play->CurrentGameState(), GameState::Success);
  Step();
  const std::vector<mb::ParticleSystem*> bursts = Bursts();
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_TRUE(bursts[0]->IsPlaying());
  EXPECT_GT(bursts[0]->GetTransform().Position().y, goal->GetTransform().Position().y) << "thrown from above";
  Step(6);
  EXPECT_GT(bursts[0]->ParticleCount(), 100u) << "a burst, not a sprinkle";
}

TEST_F(GoalCelebration, ARunThatFailsBeforeTheGoalThrowsNone) {
  StartRun();
  play->EndGame();
  ASSERT_EQ(play->CurrentGameState(), GameState::GameOver);
  Step();
  EXPECT_TRUE(Bursts().empty());
}

}  // namespace
