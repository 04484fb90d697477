// The state of play: every change goes through UpdateState and is published on OnGameStateChanged
// (one State record, updated in place before each publication). Also holds the run's observable
// numbers, the end-of-run interstitial pacing, the result record handed to the level progression,
// and the fog and sky colours of each level.
#pragma once

#include <chrono>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Serialization.h"
#include "engine/reactive/Reactive.h"
#include "game/base/GameState.h"
#include "game/base/Singleton.h"

namespace mallowby {

class PlayManager final : public Singleton<PlayManager> {
 public:
  using Clock = std::chrono::system_clock;

  static void Describe(mb::TypeBuilder<PlayManager>& t);  // the scene-file fields and the screens' calls

  // The course length of the current level (goal x minus the player's start x), set by the stage.
  float totalDistance = 0;
  mb::Observable<int> CurrentStar{0};
  // Keys picked up in this run; reset when a run starts. Nothing raises it yet: a key only vanishes.
  mb::Observable<int> OwnedKey{0};
  mb::Observable<float> CurrentDistance{0};
  // The player's size; the single authority for it.
  mb::Observable<float> CurrentSize{0};

  // Scene-set, as are the fog and sky colours (private, below): the enemy of the goal's enemy wall.
  mb::Prefab preEnemy;

  // Every UpdateState, also when the state does not change. Subscribers run inside the call.
  mb::Stream<State> OnGameStateChanged() const { return _onGameStateChanged.AsStream(); }
  GameState CurrentGameState() const { return _currentGameState; }
  // True once any state was published in this process.
  bool HasPublished() const { return _published; }

  void Goal();
  void EndGame();
  void SkipGame();
  void RetryGame();
  void Loading();
  void Home();
  void CharacterSelect();
  void Next();
  // Colours the level's fog and sky by its colour step (render settings and main camera, when present).
  void FogColor();

  // The pacing rule: a request is due when more than `spanSeconds` passed since the last one, the
  // level is at least `startLevel`, and the run reached the goal or failed runs may show one.
  static bool IsInterstitialDue(double secondsSinceLast, int spanSeconds, int currentLevel, int startLevel,
                                bool isGoal, bool whenFail);
  // The colour step of a level: floor(level / count) modulo count; -1 when there are no colours.
  static int FogColorIndex(int currentLevel, int count);

  // The level progression is the other writer of Menu (on a level's load completion).
  void UpdateState(GameState state);

  void Start() override;

 private:
  void StartGame();
  void ShowInterstitialAd(bool isGoal);
  mb::Routine RetryForAd();

  // Scene-set: fog colour per colour step, and the sky colour of the same step.
  std::vector<mb::Color> _fogColors;
  std::vector<mb::Color> _skyColors;
  GameState _currentGameState = GameState::Loading;
  State _state{GameState::Menu, GameState::Menu};
  mb::Subject<State> _onGameStateChanged;
  Clock::time_point _adTimeStamp{};
  bool _published = false;
};

}  // namespace mallowby
