// The loading overlay.
#include "game/ui/UILoadingController.h"

#include "engine/core/Log.h"

namespace mallowby {

// Adds a log line to each show and hide of the overlay, then leaves the canvas switching to the
// base class.
void UILoadingController::ShowCanvas() {
  mb::Log::Info("Show Loading");
  UIController::ShowCanvas();
}

void UILoadingController::HideCanvas() {
  mb::Log::Info("Hide Loading");
  UIController::HideCanvas();
}

}  // namespace mallowby
