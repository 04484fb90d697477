// The screen router: switches the screens whenever the play state changes, and forwards the rest of
// the game's requests (tutorial hints, size labels, coin flights) to the screen that shows them.
// Every reference is set in the scene; an absent one (a screen not built yet) is skipped, so a
// switch still reaches every screen that exists.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "game/base/Singleton.h"
#include "game/core/ScreenRouter.h"

namespace mb {
class GameObject;
}

namespace mallowby {

class UIController;
class UIStartController;
class UIPlayingController;
class UIFailedController;
class UISuccessController;
class UIGeneralController;
class UILoadingController;
class HUDController;

class UIManager final : public Singleton<UIManager, ScreenRouter> {
 public:
  static void Describe(mb::TypeBuilder<UIManager>& t);  // the scene-file fields and the bindable calls

  // The screens of each state, in the order the screens are told (a closing popup plays its
  // transition even when it is already closed).
  void ShowLoadingUI();
  void ShowHomeUI() override;
  // With `isStart` (a run begun from the home screen) the in-run overlay is also reset; a continue
  // after a failed run keeps the run's level number, stars and back button.
  void ShowPlayUI(bool isStart);
  void ShowCharacterSelect();
  void HideCharacterSelect();
  void ShowFailUI();
  void ShowSucsessUI();
  void ShowRoulette();
  // The general overlay's coin icon, which flying coins aim at; null without the overlay.
  mb::GameObject* GetOwnedCoinIcon() const;

  // Pass-throughs to the in-run overlay and the HUD.
  void ShowTutorial(const std::string& text, FingerAnimation fA) override;
  void HideTutorial() override;
  void ShowTutorialInnerCircle() override;
  void ResetTutorialInnerCircle() override;
  void AddCoinHUD() override;
  void ShowGotCoin(mb::Vec3 targetPos) override;
  void ShowPlayerSize(mb::Transform& tr) override;
  void ShowBlobsSize(mb::Transform& tr) override;
  void DestroyBlobSize(mb::Transform& tr) override;
  void DestroyPlayerSize() override;
  void ShowLevelDiff(mb::Vec3 targetPos, int size, float currentSize) override;

  // Six subscriptions to the play state, one per state that switches screens; they end with this
  // object. Goal switches nothing.
  void Start() override;

 private:
  void CloseResultPopups();

  // Scene-set.
  mb::Ref<UIStartController> _uiStartController;
  mb::Ref<UIPlayingController> _uiPlayingController;
  mb::Ref<UIFailedController> _uiFailedController;
  mb::Ref<UISuccessController> _uiSuccessController;
  mb::Ref<UIGeneralController> _uiGeneralController;
  mb::Ref<UILoadingController> _uiLoadingController;
  mb::Ref<HUDController> _uiHUDController;
  mb::Ref<UIController> _uiCharacterSelectController;
  mb::Ref<UIController> _uiRouletteController;
  // Active only while the character collection shows: the preview's light and camera.
  mb::Ref<mb::GameObject> _uiLight;
  mb::Ref<mb::GameObject> _uiCamera;
};

}  // namespace mallowby
