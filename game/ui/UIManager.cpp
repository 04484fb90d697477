// The screen router.
#include "game/ui/UIManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "game/core/PlayManager.h"
#include "game/ui/HUDController.h"
#include "game/ui/UIController.h"
#include "game/ui/UIFailedController.h"
#include "game/ui/UIGeneralController.h"
#include "game/ui/UILoadingController.h"
#include "game/ui/UIPlayingController.h"
#include "game/ui/UIStartController.h"
#include "game/ui/UISuccessController.h"

namespace mallowby {

// Turns each play state into a set of visible screens and passes other requests on to the screen
// that serves them. Start subscribes a handler for each state it reacts to, and the handlers
// switch screens through small null-checking helpers. No record is kept of what is showing:
// whatever a handler doesn't touch stays as the previous state left it. A new screen therefore
// needs its Hide in each handler whose state must not show it.
void UIManager::Describe(mb::TypeBuilder<UIManager>& t) {
  t.Field("uiStartController", &UIManager::_uiStartController);
  t.Field("uiPlayingController", &UIManager::_uiPlayingController);
  t.Field("uiFailedController", &UIManager::_uiFailedController);
  t.Field("uiSuccessController", &UIManager::_uiSuccessController);
  t.Field("uiGeneralController", &UIManager::_uiGeneralController);
  t.Field("uiLoadingController", &UIManager::_uiLoadingController);
  t.Field("uiHUDController", &UIManager::_uiHUDController);
  t.Field("uiCharacterSelectController", &UIManager::_uiCharacterSelectController);
  t.Field("uiRouletteController", &UIManager::_uiRouletteController);
  t.Field("uiLight", &UIManager::_uiLight);
  t.Field("uiCamera", &UIManager::_uiCamera);
  t.Method("ShowFailUI", &UIManager::ShowFailUI);
  t.Method("ShowSucsessUI", &UIManager::ShowSucsessUI);
  t.Method("ShowRoulette", &UIManager::ShowRoulette);
}

namespace {
// A template, so that references to different screen types share one null check; the type needs
// only a ShowCanvas.
template <class T>
void Show(const mb::Ref<T>& screen) {
  if (T* s = screen.Get()) s->ShowCanvas();
}
template <class T>
void Hide(const mb::Ref<T>& screen) {
  if (T* s = screen.Get()) s->HideCanvas();
}
void SetActive(const mb::Ref<mb::GameObject>& object, bool active) {
  if (mb::GameObject* g = object.Get()) g->SetActive(active);
}
}  // namespace

void UIManager::Start() {
  auto* pm = PlayManager::Instance();
  // Looked up just once: a play manager that appears after this Start is not picked up, and no
  // handler is ever subscribed.
  if (!pm) {
    mb::Log::Error("[UIManager] No PlayManager: the screens never switch");
    return;
  }
  const mb::Stream<State> states = pm->OnGameStateChanged();
  // The wanted state is captured by value because the filter outlives this call; the stream can be
  // captured by reference because the helper is used only inside Start.
  auto on = [&states](GameState wanted) {
    return states.Where([wanted](const State& s) { return s.CurrentGameState == wanted; });
  };
  on(GameState::Loading).Subscribe([this] { ShowLoadingUI(); }).AddTo(*this);
  on(GameState::Menu).Subscribe([this] { ShowHomeUI(); }).AddTo(*this);
  // The one handler that looks at the previous state: Menu to Playing is a new run and resets the
  // in-run overlay, while GameOver to Playing is a continue and leaves it alone.
  on(GameState::Playing)
      .Subscribe([this](const State& s) { ShowPlayUI(s.PreviousGameState == GameState::Menu); })
      .AddTo(*this);
  on(GameState::GameOver).Subscribe([this] { ShowFailUI(); }).AddTo(*this);
  on(GameState::Success).Subscribe([this] { ShowSucsessUI(); }).AddTo(*this);
  on(GameState::CharacterSelect).Subscribe([this] { ShowCharacterSelect(); }).AddTo(*this);
}

// Both result popups are told to close on every switch, also when they are closed already: their
// closing ends by disabling a canvas, which for a closed popup changes nothing.
void UIManager::CloseResultPopups() {
  if (auto* p = _uiSuccessController.Get()) p->HidePopup();
  if (auto* p = _uiFailedController.Get()) p->HidePopup();
}

// The loading screen shown here is taken down by ShowHomeUI and ShowCharacterSelect but not by
// ShowPlayUI, so one of those two has to come between Loading and a run that is to be seen without
// it.
void UIManager::ShowLoadingUI() {
  Hide(_uiStartController);
  Hide(_uiPlayingController);
  CloseResultPopups();
  Hide(_uiGeneralController);
  Show(_uiLoadingController);
  Hide(_uiHUDController);
  HideCharacterSelect();
}

void UIManager::ShowHomeUI() {
  Show(_uiStartController);
  Hide(_uiPlayingController);
  CloseResultPopups();
  Show(_uiGeneralController);
  // Asked on each entry to the home screen, not just the first, so its panels are brought up to
  // date after every run that returns there.
  if (auto* start = _uiStartController.Get()) start->UpdatePanels();
  Hide(_uiLoadingController);
  Hide(_uiHUDController);
  HideCharacterSelect();
}

// The general overlay and the loading screen stay as they were.
void UIManager::ShowPlayUI(bool isStart) {
  Hide(_uiStartController);
  Show(_uiPlayingController);
  CloseResultPopups();
  Show(_uiHUDController);
  HideCharacterSelect();
  if (isStart)
    if (auto* playing = _uiPlayingController.Get()) playing->StartGame();
}

// Hides the general overlay too, and of the state handlers only ShowHomeUI shows it again, so the
// way back from the collection to a visible coin counter leads through Menu.
void UIManager::ShowCharacterSelect() {
  Hide(_uiStartController);
  Hide(_uiPlayingController);
  CloseResultPopups();
  Hide(_uiGeneralController);
  Hide(_uiLoadingController);
  Hide(_uiHUDController);
  Show(_uiCharacterSelectController);
  SetActive(_uiCamera, true);
  SetActive(_uiLight, true);
}

// Called on the switches to Loading, Menu and Playing, also when the collection isn't showing; the
// repeated hiding then finds everything off already. The camera and the light have to be switched
// together with the canvas here, as they are in ShowCharacterSelect, or they would stay active
// behind the other screens.
void UIManager::HideCharacterSelect() {
  Hide(_uiCharacterSelectController);
  SetActive(_uiCamera, false);
  SetActive(_uiLight, false);
}

// Hides nothing: the in-run overlay and the HUD stay on behind the popup until the next state that
// switches them. The success popup works the same way.
void UIManager::ShowFailUI() {
  if (auto* p = _uiFailedController.Get()) p->ShowPopup();
}

void UIManager::ShowSucsessUI() {
  if (auto* p = _uiSuccessController.Get()) p->ShowPopup();
}

// No play state shows or hides the roulette: the roulette's own screens do.
void UIManager::ShowRoulette() { Show(_uiRouletteController); }

// Null has two causes, no overlay or an overlay without an icon. A flying coin icon asks again at
// each flight until it gets one, so an early null is not final.
mb::GameObject* UIManager::GetOwnedCoinIcon() const {
  auto* general = _uiGeneralController.Get();
  return general ? general->OwnedCoinIcon() : nullptr;
}

// Without an in-run overlay the request is dropped silently, and the same holds for the other
// forwards below; callers get no sign that nothing was shown.
void UIManager::ShowTutorial(const std::string& text, FingerAnimation fA) {
  if (auto* playing = _uiPlayingController.Get()) playing->ShowTutorial(text, fA);
}

void UIManager::HideTutorial() {
  if (auto* playing = _uiPlayingController.Get()) playing->HideTutorial();
}

void UIManager::ShowTutorialInnerCircle() {
  if (auto* playing = _uiPlayingController.Get()) playing->ShowTutorialInnerCicle();
}

void UIManager::ResetTutorialInnerCircle() {
  if (auto* playing = _uiPlayingController.Get()) playing->ResetInnerCircle();
}

void UIManager::AddCoinHUD() {
  if (auto* hud = _uiHUDController.Get()) hud->AddGotCoin();
}

void UIManager::ShowGotCoin(mb::Vec3 targetPos) {
  if (auto* hud = _uiHUDController.Get()) hud->ShowGotCoin(targetPos);
}

void UIManager::ShowPlayerSize(mb::Transform& tr) {
  if (auto* hud = _uiHUDController.Get()) hud->ShowPlayerSize(tr);
}

void UIManager::ShowBlobsSize(mb::Transform& tr) {
  if (auto* hud = _uiHUDController.Get()) hud->ShowBlobsSize(tr);
}

// The transform tells the HUD which blob is meant, so it has to be the one passed to
// ShowBlobsSize; the player's counterpart takes no argument.
void UIManager::DestroyBlobSize(mb::Transform& tr) {
  if (auto* hud = _uiHUDController.Get()) hud->DestroyBlobSize(tr);
}

void UIManager::DestroyPlayerSize() {
  if (auto* hud = _uiHUDController.Get()) hud->DestroPlayerSize();
}

// A contact without numeric labels shows nothing: the size change reads from the blob itself.
void UIManager::ShowLevelDiff(mb::Vec3, int, float) {}

}  // namespace mallowby
