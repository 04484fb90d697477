// The loading overlay.
#include "game/ui/UILoadingController.h"

#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "game/core/LevelManager.h"

namespace mallowby {

MB_REGISTER_COMPONENT(UILoadingController);

void UILoadingController::ShowCanvas() {
  mb::Log::Info("Show Loading");
  UIController::ShowCanvas();
}

void UILoadingController::HideCanvas() {
  mb::Log::Info("Hide Loading");
  UIController::HideCanvas();
}

void UILoadingController::Start() {
  // The overlay has no bar yet; it listens so that one can be added without new wiring.
  if (auto* lm = LevelManager::Instance()) lm->LoadingProgress.Subscribe([](const float&) {}).AddTo(*this);
}

}  // namespace mallowby
