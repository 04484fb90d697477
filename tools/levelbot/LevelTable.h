// The level table: every built-in level played by the bot's best play and by the naive player, each
// way in a session of its own from a first launch, written as the markdown of assets/levels/README.md.
#pragma once

#include <string>
#include <vector>

#include "tools/levelbot/BotSession.h"

namespace mbbot {

struct LevelRow {
  std::string scene;
  std::string idea;  // the scene file's "description"; empty when it has none
  RunResult best, naive;
};

// Null rows and `error` set when a session cannot boot or load a level. `assetDir`: the built assets,
// whose scenes give the ideas.
std::vector<LevelRow> PlayLevelTable(const std::string& assetDir, float maxSeconds, std::string& error);
std::string LevelTableMarkdown(const std::vector<LevelRow>& rows);

}  // namespace mbbot
