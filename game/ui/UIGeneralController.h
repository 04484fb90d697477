// The overlay that stays over the home screen and the run: the coin counter, the coin icon that
// flying coins aim at, and the debug entry points (the debug button and the frame-rate readout),
// which exist only in a development build that is not recording a capture (GameManager.isAd).
#pragma once

#include "engine/core/Object.h"
#include "game/ui/UIController.h"

namespace mb {
class GameObject;
class Label;
}  // namespace mb

namespace mallowby {

class UIGeneralController final : public UIController {
 public:
  static void Describe(mb::TypeBuilder<UIGeneralController>& t);  // the scene-file fields and GoHome

  void UpdateCoin(int n);
  // The counter reads the inline coin sprite followed by the balance last shown.
  void UpdateStatus();
  // For a home button: the home screen, over a fresh load of the current level.
  void GoHome();
  // The coin icon beside the counter; null when the scene sets none.
  mb::GameObject* OwnedCoinIcon() const { return _ownedCoinIcon.Get(); }
  int Coin() const { return _coin; }

  // The debug entry points are decided before anything starts.
  void Awake() override;
  // Follows the balance for the rest of the process.
  void Start() override;

 private:
  mb::Ref<mb::Label> _ownedCoinText;
  mb::Ref<mb::GameObject> _ownedCoinIcon;
  mb::Ref<mb::GameObject> _debugButton;
  mb::Ref<mb::GameObject> _debugFps;
  int _coin = 0;
};

}  // namespace mallowby
