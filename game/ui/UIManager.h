// The screen router: switches the screens whenever the play state changes. Screens not built yet
// are absent references and are skipped.
#pragma once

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
