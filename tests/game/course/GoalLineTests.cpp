// The goal line counts only during a run: a blob that reaches it from the home screen, while a level
// loads or after the run ended changes no state and throws no confetti.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "game/core/PlayManager.h"
#include "game/gameplay/GoalAreaController.h"
#include "tests/game/course/CourseWorld.h"

namespace {

using mallowby::GameState;
using mbtest::CourseWorld;

class GoalLine : public CourseWorld {
 protected:
  GoalLine() {
    mb::GameObject* line = Volume("GoalLine", {0, 0, 0});
    auto* goal = line->AddComponent<mallowby::GoalAreaController>();
    mb::GameObject* fx = World().CreateGameObject("Confetti", &line->GetTransform());
    confetti = fx->AddComponent<mb::ParticleSystem>();
    confetti->looping = false;
    confetti->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::ClearParticles);
    goal->paperShower = mb::Ref<mb::GameObject>(fx);
    player = PlayerVolume({-5, 0, 0});
    Step();
  }
  // The player's volume enters the line once.
  void Cross() {
    player->GetTransform().SetPosition({-5, 0, 0});
    Step();
    player->GetTransform().SetPosition({0, 0, 0});
    Step();
  }

  mb::ParticleSystem* confetti = nullptr;
  mb::GameObject* player = nullptr;
};

TEST_F(GoalLine, OutsideARunTheLineChangesNothing) {
  for (GameState state :
       {GameState::Menu, GameState::Loading, GameState::CharacterSelect, GameState::Success, GameState::GameOver}) {
    SCOPED_TRACE(mallowby::GameStateName(state));
    play->UpdateState(state);
    int published = 0;
    mb::DisposeBag bag;
    play->OnGameStateChanged().Subscribe([&](const mallowby::State&) { ++published; }).AddTo(bag);
    log.Clear();
    Cross();
    EXPECT_EQ(play->CurrentGameState(), state);
    EXPECT_EQ(published, 0);
    EXPECT_FALSE(confetti->IsPlaying());
    EXPECT_FALSE(log.Contains("Goal"));
  }
}

TEST_F(GoalLine, DuringARunTheLineSetsGoal) {
  play->UpdateState(GameState::Playing);
  Cross();
  EXPECT_EQ(play->CurrentGameState(), GameState::Goal);
  EXPECT_TRUE(confetti->IsPlaying());
  EXPECT_TRUE(log.Contains("Goal"));
}

}  // namespace
