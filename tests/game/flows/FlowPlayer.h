// What the whole-game flow tests do as a player: start a run with a tap, let the level bot play it
// (or keep the finger off the screen), press a screen's button once it has popped in, and look at
// which screens are shown.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/base/GameState.h"
#include "tests/support/GameWorld.h"

namespace mbtest {

// The middle of the course, away from every button: where a tap starts a run.
constexpr mb::Vec2 kOutside{540, 700};

// From the home screen: taps to start and plays until the run ends, with the level bot's finger
// (`drive`) or none. The state the run ended in; Playing or Goal when `maxSeconds` ran out first.
mallowby::GameState PlayRun(GameWorld& game, bool drive = true, float maxSeconds = 60);

// Waits (up to `seconds`) until the UI element at `path` has popped in and is not covered, then
// clicks its centre. False when it never became clickable.
bool ClickWhenShown(GameWorld& game, const std::string& path, float seconds = 3);

// The class names of the shown screens, sorted (as the headless runner's summary reports them).
std::vector<std::string> Screens(GameWorld& game);
bool Shows(GameWorld& game, const std::string& screen);

// Steps until the state is Menu and the current level's stage has started; false when it does not
// get there within `maxFrames`.
bool WaitForHome(GameWorld& game, int maxFrames = 600);

// Game options under which every end of a run is due an interstitial, from level 0 on (remote
// settings written into `dir`); with `tutorial` false, also without the tutorial.
mallowby::GameOptions InterstitialEveryRun(const TempDir& dir, bool tutorial = true);
// Game options without the tutorial (the remote switch "tutorial_on" off), for the tests that lose a
// first run on the first level's first enemy: the tutorial holds an idle newcomer there instead.
mallowby::GameOptions WithoutTutorial(const TempDir& dir);

}  // namespace mbtest
