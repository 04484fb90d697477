// Placeholder bodies (replaced by the real UIPopupController).
#include "game/ui/UIPopupController.h"

#include "engine/core/Serialization.h"

namespace mallowby {

void UIPopupController::Describe(mb::TypeBuilder<UIPopupController>&) {}
void UIPopupController::ShowPop() { ShowCanvas(); }
void UIPopupController::HidePopup() { HideCanvas(); }
void UIPopupController::Retry() {}
void UIPopupController::ShowSlide() { ShowCanvas(); }
void UIPopupController::HidePop() { HideCanvas(); }
void UIPopupController::HideSlide() { HideCanvas(); }
void UIPopupController::Start() {}

}  // namespace mallowby
