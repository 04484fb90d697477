/*
 * Plays the built-in levels through a bot session twice, once with the bot's best play and once
 * with the naive player, and turns the results into a markdown table. Both passes fill the same
 * vector of rows, matched by level index, so a row is complete only after the second one. The
 * ideas are then read from the scene files, and the formatting works on the finished rows alone,
 * without a session.
 */
#include "tools/levelbot/LevelTable.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/common/AppSetup.h"
#include "game/core/LevelManager.h"

namespace mbbot {

namespace {

std::string IdeaOf(const std::string& assetDir, const std::string& scene) {
  std::ifstream in(assetDir + "/scenes/" + scene + ".scene.json");
  // With exceptions turned off, a missing or malformed file parses to a discarded value, which is
  // no object, so the idea stays empty.
  const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_object()) return {};
  auto it = doc.find("description");
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// One way of playing through every level, level after level by Next as a player goes on (by loading
// the next level after a failed run). False with `error` when the session cannot go on at all.
bool PlayAll(const std::string& assetDir, float maxSeconds, bool naive, std::vector<LevelRow>& rows, std::string& error) {
  const std::string dataDir = mb::MakeTempDirectory("mallowby-leveltable-");
  if (dataDir.empty()) {
    error = "cannot create a data directory";
    return false;
  }
  bool ok = true;
  {
    // The inner block destroys the session before its data directory is removed; failures in it
    // set `ok` rather than return, so that the removal still runs.
    BotSession session(assetDir, dataDir);
    session.SetNaive(naive);
    auto* lm = session.BootToMenu() ? mallowby::LevelManager::Instance() : nullptr;
    const size_t count = lm ? lm->SceneNames().size() : 0;
    if (!lm || count == 0 || !session.PickLevel(0)) {
      error = "the game did not reach the first level's home screen";
      ok = false;
    }
    // Only ever grows, so the second pass keeps the results that the first one stored.
    rows.resize(std::max(rows.size(), count));
    for (size_t level = 0; ok && level < count; ++level) {
      LevelRow& row = rows[level];
      row.scene = lm->SceneNames()[level];
      (naive ? row.naive : row.best) = session.Play(maxSeconds);
      if (level + 1 == count) break;
      std::string ignored;
      const bool won = (naive ? row.naive : row.best).result == mallowby::GameState::Success;
      if (won && session.Next(ignored)) continue;
      // Reached after a lost or timed-out run, and also when Next fails after a win. The index
      // counts from zero: after level 0 this loads index 1.
      if (!session.PickLevel(static_cast<int>(level) + 1)) {
        error = "level " + std::to_string(level + 1) + " cannot be loaded";
        ok = false;
      }
    }
  }
  std::error_code ec;
  // The error_code overload does not throw, and a failed removal leaves the pass's result as it
  // was.
  std::filesystem::remove_all(dataDir, ec);
  return ok;
}

// Escapes pipes, which would otherwise split the table cell. Stepping on by two passes the
// backslash and the pipe just written: in "a|b" the pipe at 1 becomes "\|" and the search resumes
// at 3, on the "b".
std::string Cell(std::string text) {
  for (size_t at = 0; (at = text.find('|', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\|");
  return text.empty() ? "-" : text;
}

std::string NaiveResult(const RunResult& r) {
  char buf[128];
  if (r.result == mallowby::GameState::Success)
    std::snprintf(buf, sizeof buf, "Success: %d stars, %d coins, x%d", r.stars, r.coins, r.multiplier);
  else if (r.result == mallowby::GameState::GameOver)
    std::snprintf(buf, sizeof buf, "GameOver at %.0f", static_cast<double>(r.distance));
  else
    std::snprintf(buf, sizeof buf, "timeout at %.0f", static_cast<double>(r.distance));
  return buf;
}

}  // namespace

std::vector<LevelRow> PlayLevelTable(const std::string& assetDir, float maxSeconds, std::string& error) {
  std::vector<LevelRow> rows;
  // The naive pass is not started when the best one fails, and a failure in either drops the rows
  // already filled.
  if (!PlayAll(assetDir, maxSeconds, false, rows, error) || !PlayAll(assetDir, maxSeconds, true, rows, error)) return {};
  for (LevelRow& row : rows) row.idea = IdeaOf(assetDir, row.scene);
  return rows;
}

std::string LevelTableMarkdown(const std::vector<LevelRow>& rows) {
  std::string out =
      "# assets/levels/\n"
      "\n"
      "The built-in levels as the level bot plays them. Written by `mallowby-levelbot --table "
      "assets/levels/README.md`;\n"
      "CTest's `levels.table` fails when this file is not what that command writes, so run it after changing "
      "a level.\n"
      "The idea is the level scene's `description`. The bot columns are its best play (a result other than "
      "Success\n"
      "is shown in brackets); the naive player taps once a second on the ground and never spins.\n"
      "\n"
      "| level | scene | idea | bot stars | bot coins | bot multiplier | naive |\n"
      "|---|---|---|---|---|---|---|\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const LevelRow& r = rows[i];
    const bool won = r.best.result == mallowby::GameState::Success;
    out += "| " + std::to_string(i + 1) + " | " + Cell(r.scene) + " | " + Cell(r.idea) + " | " +
           std::to_string(r.best.stars) + " | " + std::to_string(r.best.coins) + " | x" +
           std::to_string(r.best.multiplier) + (won ? "" : std::string(" (") + ResultName(r.best.result) + ")") +
           " | " + NaiveResult(r.naive) + " |\n";
  }
  return out;
}

}  // namespace mbbot
