// The flow tests' player.
#include "tests/game/flows/FlowPlayer.h"

#include <algorithm>
#include <fstream>

#include "app/headless/HeadlessRunner.h"
#include "engine/ui/UiSystem.h"
#include "game/core/StageManager.h"
#include "tools/levelbot/LevelBot.h"
#include "tools/levelbot/UiClicks.h"

namespace mbtest {

using mallowby::GameState;

// Plays a game frame by frame as a player would: it taps, lets a level bot steer, and waits until
// screens are ready before pressing. A run is polled by game state and ends at Success, GameOver
// or the frame limit. The last two functions write a remote settings file and return options
// pointing at it. Both use the name remote.json, so a second call on the same directory replaces
// the first file's settings.
mallowby::GameState PlayRun(GameWorld& game, bool drive, float maxSeconds) {
  // A player waits for a closing popup to leave the middle of the screen before tapping there.
  for (int i = 0; i < 180 && game.Engine().Ui().Raycast(kOutside); ++i) game.Step();
  game.Tap(kOutside);
  mbbot::LevelBot bot(game.World());
  bot.drive = drive;
  const int frames = static_cast<int>(maxSeconds / GameWorld::kStep);
  for (int i = 0; i < frames; ++i) {
    const GameState s = game.State();
    if (s == GameState::Success || s == GameState::GameOver) break;
    game.Step([&](mb::Input& in) { bot.Think(in); });
  }
  // When the loop ends with the bot's finger still down, one more frame lifts it, so no held touch
  // carries over into the caller's next press.
  if (bot.FingerDown()) game.Step([&](mb::Input& in) { bot.Release(in); });
  return game.State();
}

bool ClickWhenShown(GameWorld& game, const std::string& path, float seconds) {
  mb::GameObject* g = mbbot::WaitUntilClickable(game.Engine(), path, static_cast<int>(seconds / GameWorld::kStep),
                                                [&] { game.Step(); });
  if (!g) return false;
  game.Click(game.ScreenPointOf(path));
  return true;
}

std::vector<std::string> Screens(GameWorld& game) { return mb::ShownScreens(game.World()); }

bool Shows(GameWorld& game, const std::string& screen) {
  const std::vector<std::string> shown = Screens(game);
  return std::find(shown.begin(), shown.end(), screen) != shown.end();
}

bool WaitForHome(GameWorld& game, int maxFrames) {
  // Menu alone is not enough: during a scene change there may be no stage yet, or one without its
  // player controller.
  auto ready = [&] {
    auto* stage = mallowby::StageManager::Instance();
    return game.State() == GameState::Menu && stage && stage->GetPlayerController();
  };
  const bool ok = game.StepUntil(ready, maxFrames);
  game.Step();  // the level's objects start in the frame after its load completed
  return ok;
}

mallowby::GameOptions InterstitialEveryRun(const TempDir& dir, bool tutorial) {
  const std::string file = dir.File("remote.json");
  // The closing brace is written last so that the tutorial switch can go before it. The temporary
  // stream closes at the end of the statement, so the file is complete before the options are
  // returned.
  std::ofstream(file) << R"({"interstitial_span_sec": 0, "interstitial_start_level": 0)"
                      << (tutorial ? "" : R"(, "tutorial_on": false)") << "}";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  return options;
}

mallowby::GameOptions WithoutTutorial(const TempDir& dir) {
  const std::string file = dir.File("remote.json");
  std::ofstream(file) << R"({"tutorial_on": false})";
  mallowby::GameOptions options;
  options.remoteConfigOverride = file;
  return options;
}

}  // namespace mbtest
