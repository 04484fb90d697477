// Placeholder bodies (replaced by the real UIFailedController).
#include "game/ui/UIFailedController.h"

#include "engine/core/Serialization.h"

namespace mallowby {

void UIFailedController::Describe(mb::TypeBuilder<UIFailedController>&) {}
void UIFailedController::ShowPopup() { ShowSlide(); }
void UIFailedController::HidePopup() { HideSlide(); }
void UIFailedController::Retry() {}
void UIFailedController::Skip() {}
void UIFailedController::SuccessReward() {}

}  // namespace mallowby
