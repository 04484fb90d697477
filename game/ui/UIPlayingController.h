// The overlay of a run: the level number, the progress trail towards the goal, the star indicator
// and the back button; and the tutorial's presentation, a hint text with an animated finger on a
// canvas of its own and a ring that fills while the player holds a touch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/reactive/Reactive.h"
#include "game/base/FingerAnimation.h"
#include "game/ui/UIController.h"

namespace mb {
class Canvas;
class GameObject;
class Image;
class Label;
}  // namespace mb

namespace mallowby {

class FingerHint;

class UIPlayingController final : public UIController {
 public:
  static void Describe(mb::TypeBuilder<UIPlayingController>& t);  // the scene-file fields and the calls
  UIPlayingController();

  // A new run: no stars yet, its level number, and the back button once the first level is cleared
  // (a player still on the first level cannot leave a run).
  void StartGame();
  // The share of the course behind the player, 0 at the start and 1 at the goal.
  void UpdateTrail(float distance);
  // Shows the picture of `index` stars; a count without a picture changes nothing.
  void UpdateStar(int index);
  void ShowTutorial(const std::string& text, FingerAnimation animType);
  // The finger keeps its gesture; the next hint sets a new one.
  void HideTutorial();
  // Fills the ring over one second of real time, whatever the time scale, unless reset first. Each
  // start replaces a ring still filling.
  mb::Routine RunInnerCircle();
  void ShowTutorialInnerCicle();
  // Stops and empties the ring: a filling ring ends at its next frame without success.
  void ResetInnerCircle();
  // For the back button: restores normal time, the home screen over a fresh load of the level, and
  // an interstitial under the ad manager's own pacing.
  void GoHome();

  // Every ring that filled to the end, published just after the tutorial director was told.
  mb::Stream<mb::Unit> OnInnerCircleFilled() const { return _innerCircleFilled.AsStream(); }
  // The star picture shown (-1 before any).
  int ShownStar() const { return _shownStar; }

  // The trigger id of a finger gesture, as ShowTutorial sets it (0 for a value outside the five).
  int32_t TriggerOf(FingerAnimation animType) const;

  // Follows the run's stars and distance for the rest of the process; the finger runs on real time;
  // the hint starts hidden.
  void Start() override;

 private:
  void ShowStarPicture(int index);

  // Scene-set.
  mb::Ref<mb::Label> _tutorialSpinText;
  // The star indicator's pictures, one per star count from 0; the one of the current count is active.
  std::vector<mb::Ref<mb::GameObject>> _preTrailStar;
  mb::Ref<mb::Image> _indicator;
  mb::Ref<FingerHint> _fingerAnimator;
  mb::Ref<mb::Canvas> _tutorialCanvas;
  mb::Ref<mb::Label> _numLv;
  mb::Ref<mb::Image> _innerCircle;
  mb::Ref<mb::GameObject> _buttonBack;

  int32_t _hashTouchDown = 0;
  int32_t _hashTouchUp = 0;
  int32_t _hashDontTouch = 0;
  int32_t _hashKeepTouch = 0;
  int32_t _hashNone = 0;
  bool _resetInnerCircle = false;

  int _shownStar = -1;
  mb::RoutineHandle _innerCircleRoutine;
  mb::Subject<mb::Unit> _innerCircleFilled;
};

}  // namespace mallowby
