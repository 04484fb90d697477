// The second level teaches the spin and then needs it: a player who never touches loses it, with the
// tutorial (which makes it spin over the first island) and without, while a newcomer who follows the
// hints late clears it at every reaction time a player may have.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/common/AppSetup.h"
#include "tools/levelbot/BotSession.h"

namespace {

using mallowby::GameState;

mbbot::RunResult PlaySecondLevel(float rhythm, float reaction, const std::string& remoteConfig = {}) {
  const std::string dir = mb::MakeTempDirectory("mb-spin-");
  mbbot::RunResult r;
  {
    mbbot::BotSession game(MB_BUILD_DIR "/assets", dir, remoteConfig);
    game.SetRhythm(rhythm);
    game.SetReaction(reaction);
    EXPECT_TRUE(game.BootToMenu());
    EXPECT_TRUE(game.PickLevel(1));
    r = game.Play();
  }
  std::filesystem::remove_all(dir);
  return r;
}

TEST(SpinLevel, ANeverTouchingPlayerLosesWithOrWithoutTheTutorial) {
  EXPECT_EQ(PlaySecondLevel(0, 0).result, GameState::GameOver) << "with the tutorial";
  const std::string dir = mb::MakeTempDirectory("mb-spin-remote-");
  const std::string file = dir + "/remote.json";
  std::ofstream(file) << R"({"tutorial_on": false})";
  EXPECT_EQ(PlaySecondLevel(0, 0, file).result, GameState::GameOver) << "without the tutorial";
  std::filesystem::remove_all(dir);
}

TEST(SpinLevel, ANewcomerFollowingTheHintsAtAnyReactionClearsIt) {
  for (float reaction : {0.0f, 0.4f, 0.9f, 1.3f})
    EXPECT_EQ(PlaySecondLevel(-1, reaction).result, GameState::Success) << "reaction " << reaction << " s";
}

}  // namespace
