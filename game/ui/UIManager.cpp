// The screen router.
#include "game/ui/UIManager.h"

#include "engine/core/Serialization.h"
#include "game/core/PlayManager.h"
#include "game/ui/UIController.h"
#include "game/ui/UILoadingController.h"

namespace mallowby {

void UIManager::Describe(mb::TypeBuilder<UIManager>& t) {
  t.Field("uiStartController", &UIManager::_uiStartController);
  t.Field("uiPlayingController", &UIManager::_uiPlayingController);
  t.Field("uiGeneralController", &UIManager::_uiGeneralController);
  t.Field("uiLoadingController", &UIManager::_uiLoadingController);
  t.Field("uiCharacterSelectController", &UIManager::_uiCharacterSelectController);
}

namespace {
template <class T>
void Show(const mb::Ref<T>& screen) {
  if (screen) screen->ShowCanvas();
}
template <class T>
void Hide(const mb::Ref<T>& screen) {
  if (screen) screen->HideCanvas();
}
}  // namespace

void UIManager::Start() {
  auto* pm = PlayManager::Instance();
  if (!pm) return;
  pm->OnGameStateChanged()
      .Subscribe([this](const State& s) {
        switch (s.CurrentGameState) {
          case GameState::Loading: ShowLoadingUI(); break;
          case GameState::Menu: ShowHomeUI(); break;
          case GameState::Playing: ShowPlayUI(s.PreviousGameState == GameState::Menu); break;
          case GameState::CharacterSelect: ShowCharacterSelect(); break;
          // The result popups are a later screen set; the goal changes no screen.
          case GameState::Goal:
          case GameState::Success:
          case GameState::GameOver: break;
        }
      })
      .AddTo(*this);
}

void UIManager::ShowLoadingUI() {
  Hide(_uiStartController);
  Hide(_uiPlayingController);
  Hide(_uiGeneralController);
  Show(_uiLoadingController);
  HideCharacterSelect();
}

void UIManager::ShowHomeUI() {
  Show(_uiStartController);
  Hide(_uiPlayingController);
  Show(_uiGeneralController);
  Hide(_uiLoadingController);
  HideCharacterSelect();
}

void UIManager::ShowPlayUI(bool /*isStart*/) {
  Hide(_uiStartController);
  Show(_uiPlayingController);
  HideCharacterSelect();
}

void UIManager::ShowCharacterSelect() {
  Hide(_uiStartController);
  Hide(_uiPlayingController);
  Hide(_uiGeneralController);
  Hide(_uiLoadingController);
  Show(_uiCharacterSelectController);
}

void UIManager::HideCharacterSelect() { Hide(_uiCharacterSelectController); }

// Placeholders until the in-run overlay and the HUD are wired.
void UIManager::ShowTutorial(const std::string&, FingerAnimation) {}
void UIManager::HideTutorial() {}
void UIManager::ShowTutorialInnerCircle() {}
void UIManager::ResetTutorialInnerCircle() {}
void UIManager::AddCoinHUD() {}
void UIManager::ShowGotCoin(mb::Vec3) {}
void UIManager::ShowPlayerSize(mb::Transform&) {}
void UIManager::ShowBlobsSize(mb::Transform&) {}
void UIManager::DestroyBlobSize(mb::Transform&) {}
void UIManager::DestroyPlayerSize() {}
void UIManager::ShowLevelDiff(mb::Vec3, int, float) {}

}  // namespace mallowby
