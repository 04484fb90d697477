// The home screen between runs: the permanent size upgrade (its level and price), the character
// button with its badge, and the level-select strip, refreshed each time the home screen shows.
//
// The size level lives in the save data alone ("PlayerScale", 1 to the maximum); each level makes the
// blob start its runs one size unit bigger and costs twice the one before (500, 1000, ... 128000).
#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/ui/UIController.h"

namespace mb {
class Image;
class Label;
}  // namespace mb

namespace mallowby {

class UILevelSelectController;

class UIStartController final : public UIController {
 public:
  static void Describe(mb::TypeBuilder<UIStartController>& t);  // the scene-file fields

  // The price of size level `size` + 1 when the stored level is `size`: 500 x 2^(size - 1), the power
  // taken in single precision and rounded half to even; a power beyond an int (infinity included)
  // prices at 0, as does one that rounds to 0 (levels below 1).
  static int SizeLevelCostOf(int size);

  // Shows after 0.25 s of game time unless hidden meanwhile; hides at once.
  void ShowCanvas() override;
  void HideCanvas() override;
  // The level-select strip, then both labels of the size upgrade.
  void UpdatePanels();
  // Buys one size level when the balance covers the price and the level is below the maximum; every
  // tap refreshes the labels. The button is never disabled.
  void TapPlayerSizeUp();
  void TapCharacterSelect();
  // Sets the price for size level `size`.
  void CalcSizeLevelCost(int size);
  // The level label and the price label ("Max" at the maximum).
  void UpdateSizeText();

  int SizeLevelCost() const { return _sizeLevelCost; }
  int MaxPlayerSize() const { return _maxPlayerSize; }

  void Start() override;

 private:
  mb::Routine ShowAfterDelay();
  // Lit exactly when a random unlock is affordable and some character is still locked.
  void UpdateBadge(int balance);

  // Scene-set.
  mb::Ref<UILevelSelectController> _uiLevelSelectControllerl;
  mb::Ref<mb::Label> _textSizeLv;
  mb::Ref<mb::Label> _textSizeLvCost;
  mb::Ref<mb::Image> _badgeSkin;
  int _sizeLevelCost = 1000;  // replaced at start
  // A delayed show is pending: cleared by HideCanvas, which also stops the wait.
  bool _isHide = false;
  int _maxPlayerSize = 10;  // scene-set
  mb::RoutineHandle _showRoutine;
};

}  // namespace mallowby
