// The debug popup of development builds: a frame-rate readout, data reset, a coin gift and a
// complete-all action. Its object also owns the back key for the whole game: each press leaves
// whatever is going on for the home screen and reloads the current level, without touching the time
// scale and without an interstitial.
#pragma once

#include "engine/core/Object.h"
#include "game/ui/UIPopupController.h"

namespace mb {
class Label;
}

namespace mallowby {

class UIDebugController final : public UIPopupController {
 public:
  static void Describe(mb::TypeBuilder<UIDebugController>& t);  // the scene-file fields and calls

  // 1 ÷ the frame's scaled seconds, to the nearest whole number (halves to even); it rises while game
  // time is slowed. 0 for a frame that advanced no game time.
  static int FrameRate(float scaledDeltaTime);

  // Erases the saved data (in memory; the file follows at the next save) and restarts at level 0.
  void ClearData();
  // 10000 coins more, written to the save file at once.
  void Get10000Coins();
  // Every level cleared with 3 stars, then every character of the catalogue unlocked.
  void CompleteAll();

  // Subscribes to the back key. Replaces the base's start: this popup never slides.
  void Start() override;
  void Update() override;

 private:
  void OnBack();

  mb::Ref<mb::Label> _textFPS;
  int _shownFrameRate = -1;  // the label's text changes only when the number does
};

}  // namespace mallowby
