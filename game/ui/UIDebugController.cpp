/*
 * Drives a debug popup that shows the frame rate and offers shortcuts for testing progress, coins
 * and unlocks. Update rewrites the rate label from the frame's delta time, while the other actions
 * go straight to the managers and the save data, skipping any manager that is absent. Start also
 * subscribes to the escape input, which returns home and then loads the current level.
 */
#include "game/ui/UIDebugController.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/core/InteractionManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/economy/CoinManager.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

void UIDebugController::Describe(mb::TypeBuilder<UIDebugController>& t) {
  DescribePopup(t);
  t.Field("textFPS", &UIDebugController::_textFPS);
  t.Method("ShowPop", &UIDebugController::ShowPop);
  t.Method("HidePopup", &UIDebugController::HidePopup);
  t.Method("ClearData", &UIDebugController::ClearData);
  t.Method("Get10000Coins", &UIDebugController::Get10000Coins);
  t.Method("CompleteAll", &UIDebugController::CompleteAll);
}

int UIDebugController::FrameRate(float scaledDeltaTime) {
  // Written as a negation so that NaN is caught along with zero and negative times, such as a
  // frame with time stopped. An ordinary 0.016 s frame gives 62.5, which rounds to the even 62.
  if (!(scaledDeltaTime > 0)) return 0;
  const float rate = 1.0f / scaledDeltaTime;
  if (!(rate < static_cast<float>(INT_MAX))) return INT_MAX;  // a denormal frame
  // nearbyint in the default rounding mode: to nearest, halves to even.
  return static_cast<int>(std::nearbyint(rate));
}

void UIDebugController::Start() {
  auto* input = InteractionManager::Instance();
  if (!input) {
    mb::Log::Warning("[UIDebugController] No InteractionManager; the back key does nothing");
    return;
  }
  input->OnEscape().Subscribe([this] { OnBack(); }).AddTo(*this);
}

void UIDebugController::Update() {
  if (!_textFPS) return;
  const int rate = FrameRate(GetWorld().GetTime().deltaTime);
  // The label is touched only when the rounded number differs from the one last shown.
  if (rate == _shownFrameRate) return;
  _shownFrameRate = rate;
  _textFPS->SetText(std::to_string(rate));
}

void UIDebugController::OnBack() {
  if (auto* play = PlayManager::Instance()) play->Home();
  if (auto* levels = LevelManager::Instance()) levels->LoadCurrentLevel();
}

void UIDebugController::ClearData() {
  SaveData::Clear();
  if (auto* levels = LevelManager::Instance()) levels->Clear();
}

void UIDebugController::Get10000Coins() {
  if (auto* coins = CoinManager::Instance()) coins->AddCoin(10000);
  SaveData::Save();
}

void UIDebugController::CompleteAll() {
  if (auto* levels = LevelManager::Instance()) levels->CompleteAll();
  // Replaces the stored list with the whole catalogue; the character screen picks it up at its
  // next showing.
  if (auto* resources = ResourceManager::Instance())
    SaveData::Savedatabase().SetStringList("ActivatedCharacters", resources->ids);
}

}  // namespace mallowby
