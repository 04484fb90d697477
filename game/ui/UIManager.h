// The screen router: switches the screens whenever the play state changes. Screens not built yet
// are absent references and are skipped.
#pragma once

#include <string>

#include "engine/core/Object.h"
#include "game/base/Singleton.h"
#include "game/core/ScreenRouter.h"

namespace mallowby {

class UIController;
class UILoadingController;

class UIManager final : public Singleton<UIManager, ScreenRouter> {
 public:
  static void Describe(mb::TypeBuilder<UIManager>& t);  // the scene-file fields

  void ShowLoadingUI();
  void ShowHomeUI() override;
  void ShowPlayUI(bool isStart);
  void ShowCharacterSelect();
  void HideCharacterSelect();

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

  void Start() override;

 private:
  // Scene-set: the screens.
  mb::Ref<UIController> _uiStartController;
  mb::Ref<UIController> _uiPlayingController;
  mb::Ref<UIController> _uiGeneralController;
  mb::Ref<UILoadingController> _uiLoadingController;
  mb::Ref<UIController> _uiCharacterSelectController;
};

}  // namespace mallowby
