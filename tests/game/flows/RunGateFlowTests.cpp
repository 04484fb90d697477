// Calls that end, reach the goal of or continue a run change nothing when no such run is under way.
#include <gtest/gtest.h>

#include "game/core/PlayManager.h"
#include "game/persistence/SaveData.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::GameState;
using mallowby::PlayManager;
using mbtest::GameWorld;
using mbtest::TempDir;

// Puts the game into a state directly, makes one PlayManager call that does not belong there, and
// expects no publication, no change of state and no level record. The cases share one session, so
// a record stored by an early case would also fail the later ones.
TEST(RunGate, GoalEndGameAndSkipGameOutsideTheirStatesPublishNothingAndStoreNothing) {
  TempDir dir;
  GameWorld game(dir.Str());
  ASSERT_TRUE(game.BootToMenu());
  auto* pm = PlayManager::Instance();
  struct Case {
    GameState state;
    void (PlayManager::*call)();
    const char* name;
  };
  const Case cases[] = {
      {GameState::Menu, &PlayManager::Goal, "Goal"},
      {GameState::Loading, &PlayManager::Goal, "Goal"},
      {GameState::Success, &PlayManager::Goal, "Goal"},
      {GameState::GameOver, &PlayManager::Goal, "Goal"},
      {GameState::Menu, &PlayManager::EndGame, "EndGame"},
      {GameState::Loading, &PlayManager::EndGame, "EndGame"},
      {GameState::CharacterSelect, &PlayManager::EndGame, "EndGame"},
      {GameState::Menu, &PlayManager::SkipGame, "SkipGame"},
      {GameState::Success, &PlayManager::SkipGame, "SkipGame"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + mallowby::GameStateName(c.state));
    // Sets the state without a run behind it. The subscription comes afterwards, so this
    // publication is not counted.
    pm->UpdateState(c.state);
    int published = 0;
    // One bag for each case, because the callback refers to that case's own counter.
    mb::DisposeBag bag;
    pm->OnGameStateChanged().Subscribe([&](const mallowby::State&) { ++published; }).AddTo(bag);
    (pm->*c.call)();
    // A few frames give a delayed reaction the chance to show up before the counter is read.
    game.StepFrames(3);
    EXPECT_EQ(published, 0);
    EXPECT_EQ(pm->CurrentGameState(), c.state);
    EXPECT_FALSE(mallowby::SaveData::ContainsKey("LevelDataList")) << "no run, no record";
  }
}

}  // namespace
