// The trap check: every built-in level played by a player who never touches and by players who tap
// at a steady rhythm, whatever the course makes of it. A run may end in a game over or a success, but
// the blob must never be left standing (a stop sign it never jumps from, a ride step that strands it)
// while the run goes on. All runs share one session, each from a fresh load of its level.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/common/AppSetup.h"
#include "game/core/LevelManager.h"
#include "tools/levelbot/BotSession.h"

namespace {

// Seconds between taps; 0 never touches.
constexpr float kRhythms[] = {0, 0.2f, 0.35f, 0.5f, 0.8f, 1.3f, 2.1f};

std::string RhythmName(float seconds) {
  if (seconds == 0) return "never";
  char text[32];
  std::snprintf(text, sizeof text, "a tap every %.2g s", seconds);
  return text;
}

TEST(TrapCheck, NoSteadyRhythmOfTapsLeavesTheBlobStuckOnAnyBuiltInLevel) {
  const std::string dir = mb::MakeTempDirectory("mb-trap-");
  {
    mbbot::BotSession game(MB_BUILD_DIR "/assets", dir);
    ASSERT_TRUE(game.BootToMenu());
    const int count = static_cast<int>(mallowby::LevelManager::Instance()->SceneNames().size());
    ASSERT_GE(count, 1);
    game.SetStopAtGoal(true);  // the goal area is the same everywhere and always ends the run
    for (int level = 0; level < count; ++level) {
      for (const float rhythm : kRhythms) {
        ASSERT_TRUE(game.Reload(level)) << "level " << level + 1;
        game.SetRhythm(rhythm);
        const mbbot::RunResult r = game.Play(60);
        EXPECT_NE(r.result == mallowby::GameState::Playing && !r.stuck, true)
            << "level " << level + 1 << ", " << RhythmName(rhythm) << ": the run did not start or end within 60 s";
        EXPECT_FALSE(r.stuck) << "level " << level + 1 << ", " << RhythmName(rhythm) << ": stuck at x " << r.stuckX;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
