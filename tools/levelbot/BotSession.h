// A headless game session driven by the level bot: the engine with the built assets, the game set up
// and booted from "Boot" into the home screen, a level picked, one run played to its end, and the
// success popup's Next button pressed as a player presses it, so a session plays level after level.
//
// Every input the session gives is also written down as a script of the headless runner
// (mallowby-headless --script), frame by frame, so a session can be replayed there: the session
// steps its world as the runner does (same screen, seed, time step and build settings' flags).
#pragma once

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Math.h"
#include "game/base/GameState.h"
#include "game/core/GameSession.h"
#include "tools/levelbot/LevelBot.h"

namespace mbbot {

struct RunResult {
  int level = 0;
  // Success, GameOver, Goal when stopped at the goal line (SetStopAtGoal), or Playing when it did not end
  mallowby::GameState result = mallowby::GameState::Playing;
  // The run went on but the blob's x did not advance by kStuckDistance in kStuckSeconds of game time:
  // Play gave up on it there (result Playing).
  bool stuck = false;
  float stuckX = 0;    // the blob's x when it was found stuck
  float seconds = 0;   // game time from the starting tap to the end of the run
  float distance = 0;  // PlayManager's distance at the end
  int stars = 0;
  int coins = 0;       // picked up in the run, before the multiplier
  int multiplier = 1;  // the last bonus block's rate
  int jumps = 0;
  int spins = 0;
};

// "Success", "GameOver", "Goal" (a run stopped at the goal line) or "timeout".
const char* ResultName(mallowby::GameState result);
// ResultName, or "Stuck at x 12.3" for a stuck run.
std::string Verdict(const RunResult& r);

class BotSession {
 public:
  static constexpr float kStep = 1.0f / 60.0f;
  // The success popup's button that leads to the next level.
  static constexpr const char* kNextButton = "SuccessPopup/Panel/NextButton";
  static constexpr const char* kRouletteScreen = "RouletteScreen";
  static constexpr const char* kRouletteBackButton = "RouletteScreen/BackButton";
  // A run in play or in the goal area whose blob has not got this much further in this much game
  // time is stuck (a trap of the course: a stop sign never left, a ride step that strands it).
  static constexpr float kStuckDistance = 0.5f;
  static constexpr float kStuckSeconds = 8.0f;

  // `assetDir`: the built assets; `dataDir`: the save directory (kept by the caller); `remoteConfig`:
  // a remote-settings file that stands for the fetch (empty: the build setting).
  BotSession(const std::string& assetDir, const std::string& dataDir, const std::string& remoteConfig = {});
  ~BotSession();

  mb::World& World() { return _engine->GetWorld(); }
  mb::Engine& Engine() { return *_engine; }
  LevelBot& Bot() { return *_bot; }

  // One fixed frame; the bot's touch is fed when `think` is true.
  void Step(bool think);
  // Boots into the home screen; false when it does not get there in 10 s.
  bool BootToMenu();
  // Loads level `level` from the home screen and waits for its home screen; false when it fails.
  bool PickLevel(int level);
  // Loads level `level` again (also the current one) and waits for its home screen: the state a
  // retry or the next level leaves.
  bool Reload(int level);
  // As a player waits for a closing popup to leave the middle of the screen before tapping there
  // (an interstitial advertisement closes by itself, later): steps until nothing of the UI is under
  // the bot's touch point, for 20 s at most.
  void WaitForClearTouchPoint();
  // One frame in which the bot's finger (id 0) goes down or up at `point`.
  void Touch(bool down, mb::Vec2 point);
  // Taps to start and plays until the run ends, is stuck, or `maxSeconds` of game time ran. With
  // `play` false the bot only starts the run and then keeps its finger off the screen.
  RunResult Play(float maxSeconds = 60, bool play = true);
  // After a success: waits until the success popup's Next button has popped in, clicks it and waits
  // for the next level's home screen. False with `error` saying what went wrong (no such button, it
  // never became clickable, the click changed nothing, the next level did not load).
  bool Next(std::string& error);
  // Clicks the UI element at `path` with the mouse (pressed in one frame, released in the next, at
  // its centre as the runner's `click` does); false with `error` when it is not on a shown screen.
  bool Click(const std::string& path, std::string& error);
  bool RouletteShown();
  mallowby::GameState State() const;
  // With a directory set, Play saves PNG screenshots there: the home framing (home.png), the top of
  // the first jump (jump.png), the first spin (spin.png) and the goal area (goal.png).
  void SetScreenshotDir(std::string dir) { _shotDir = std::move(dir); }
  // Prints the bot's decisions and the player's landings and size changes to stdout.
  void SetTrace(bool on) { _bot->trace = on; }
  // Plays as the naive player (LevelBot::naive) instead of the best play.
  void SetNaive(bool on) { _bot->naive = on; }
  // Plays as the rhythm player (LevelBot::rhythm: a tap every `seconds`, 0 never); negative: off.
  void SetRhythm(float seconds) { _bot->rhythm = seconds; }
  // Play ends a run when it crosses the goal line (the trap check: the course is behind it).
  void SetStopAtGoal(bool on) { _stopAtGoal = on; }
  // Follows the tutorial's hints this many real seconds late (LevelBot::reaction).
  void SetReaction(float seconds) { _bot->reaction = seconds; }
  // The session's input so far as a script of the headless runner: "at FRAME" lines, each followed
  // by the commands fed before that frame. A level loaded by PickLevel or Reload is not input, so
  // only a session that goes from level to level by Next replays.
  const std::string& Script() const { return _script; }

 private:
  void Shot(const char* name);
  // Appends a command to the script at the frame about to be stepped.
  void Record(const std::string& command);
  // Steps until level `level` is loaded, current and shown on the home screen.
  bool WaitForLevel(int level);

  // The session ends after the engine, whose objects may save as they go.
  std::unique_ptr<mallowby::GameSession> _session;
  std::unique_ptr<mb::Engine> _engine;

  std::unique_ptr<LevelBot> _bot;
  std::string _shotDir;
  bool _stopAtGoal = false;
  std::string _script;
  uint64_t _scriptFrame = 0;  // the frame of the script's last "at" line
};

}  // namespace mbbot
