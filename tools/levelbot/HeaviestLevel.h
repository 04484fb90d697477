// What the allocation benchmark and its flow test both measure: the heaviest built-in level, reached
// as a player reaches it, and a log sink that counts errors without keeping lines (so that it
// allocates nothing itself).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace mbbot {

// The level (index into `scenes`) whose scene file under `assetDirectory` holds the most entries
// (children and prefab instances counted), or -1 when none reads; `name` and `entries` say which
// and how many.
int HeaviestLevel(const std::string& assetDirectory, const std::vector<std::string>& scenes, std::string& name,
                  int& entries);

class BotSession;

// Boots `session` to its home screen, loads the heaviest level as the result screens load one, waits
// for its home screen and for the middle of the screen to be clear for the starting tap, and resets
// the bot; false, with `why`, when it does not get there. `name` and `entries` as HeaviestLevel's.
bool ToHeaviestLevel(BotSession& session, const std::string& assetDirectory, std::string& name, int& entries,
                     std::string& why);

class ErrorCountingSink final : public mb::LogSink {
 public:
  void Write(mb::LogLevel level, std::string_view) override {
    if (level == mb::LogLevel::Error) ++errors;
  }
  size_t errors = 0;
};

}  // namespace mbbot
