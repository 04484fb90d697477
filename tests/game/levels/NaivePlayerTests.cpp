// The level bot's naive player: it taps on the ground at a fixed rhythm and never touches in the air,
// so it jumps but never spins, where the best play spins over the wide gaps of the second level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/common/AppSetup.h"
#include "tools/levelbot/BotSession.h"

namespace {

mbbot::RunResult PlaySecondLevel(bool naive) {
  const std::string dir = mb::MakeTempDirectory("mb-naive-");
  mbbot::RunResult r;
  {
    mbbot::BotSession game(MB_BUILD_DIR "/assets", dir);
    game.SetNaive(naive);
    EXPECT_TRUE(game.BootToMenu());
    EXPECT_TRUE(game.PickLevel(1));
    r = game.Play();
  }
  std::filesystem::remove_all(dir);
  return r;
}

TEST(NaivePlayer, JumpsAtItsRhythmAndNeverSpinsWhereTheBestPlaySpins) {
  const mbbot::RunResult best = PlaySecondLevel(false);
  const mbbot::RunResult naive = PlaySecondLevel(true);
  EXPECT_GT(best.spins, 0) << "the wide gaps of the second level are spun over";
  EXPECT_EQ(naive.spins, 0);
  // A tap at most once a second, and only on the ground (no tap during the goal phase). The second
  // level ends a player who never spins at its second island, some 14 s in.
  EXPECT_GE(naive.jumps, 4);
  EXPECT_LE(naive.jumps, static_cast<int>(naive.seconds) + 1);
  EXPECT_NE(naive.result, mallowby::GameState::Playing) << "the run ends";
}

}  // namespace
