// The home screen between runs: the permanent size upgrade (its level and price), the character
// button with its badge, and the level-select strip, refreshed each time the home screen shows.
#pragma once

#include "game/ui/UIController.h"

namespace mallowby {

class UIStartController final : public UIController {
 public:
  static void Describe(mb::TypeBuilder<UIStartController>& t);  // the scene-file fields

  // Shows after 0.25 s unless hidden meanwhile; hides at once.
  void ShowCanvas() override;
  void HideCanvas() override;
  // The level-select strip, then both labels of the size upgrade.
  void UpdatePanels();
  void TapPlayerSizeUp();
  void TapCharacterSelect();
};

}  // namespace mallowby
