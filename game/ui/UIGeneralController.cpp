// The always-present overlay.
#include "game/ui/UIGeneralController.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/economy/CoinManager.h"

namespace mallowby {

// Keeps the coin counter in step with the balance and decides once, in Awake, whether the debug
// objects are active. The balance takes one path to the label: the coin manager's OwnedCoin calls
// UpdateCoin, which stores the number, and UpdateStatus formats it.
void UIGeneralController::Describe(mb::TypeBuilder<UIGeneralController>& t) {
  t.Field("ownedCoinText", &UIGeneralController::_ownedCoinText);
  t.Field("ownedCoinIcon", &UIGeneralController::_ownedCoinIcon);
  t.Field("debugButton", &UIGeneralController::_debugButton);
  t.Field("debugFps", &UIGeneralController::_debugFps);
  t.Method("GoHome", &UIGeneralController::GoHome);
}

void UIGeneralController::Awake() {
  const auto* gm = GameManager::Instance();
  // Without a GameManager the capture check passes, and the build type alone decides.
  const bool debug = GetWorld().App().developmentBuild && !(gm && gm->isAd);
  if (auto* g = _debugButton.Get()) g->SetActive(debug);
  if (auto* g = _debugFps.Get()) g->SetActive(debug);
}

void UIGeneralController::Start() {
  auto* coins = CoinManager::Instance();
  if (!coins) {
    mb::Log::Error("[UIGeneralController] No CoinManager: the coin counter stays as it is");
    return;
  }
  // Tied to this object's lifetime, because the lambda holds a bare this.
  coins->OwnedCoin.Subscribe([this](const int& n) { UpdateCoin(n); }).AddTo(*this);
}

void UIGeneralController::UpdateCoin(int n) {
  _coin = n;
  UpdateStatus();
}

// Written into the label's own string, so a balance that changes during a run allocates nothing.
void UIGeneralController::UpdateStatus() {
  mb::Label* label = _ownedCoinText.Get();
  if (!label) return;
  char text[48];
  // The markup takes 27 characters, an int at most 11 and the terminator one, so 39 of the 48
  // bytes are used at most.
  std::snprintf(text, sizeof text, "<sprite=\"IconCoin\" index=0>%d", _coin);
  if (label->text != text) label->text.assign(text);
}

void UIGeneralController::GoHome() {
  if (auto* pm = PlayManager::Instance()) pm->Home();
  if (auto* lm = LevelManager::Instance()) lm->LoadCurrentLevel();
}

}  // namespace mallowby
