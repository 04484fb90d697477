// Placeholder bodies (replaced by the real UISuccessController).
#include "game/ui/UISuccessController.h"

#include "engine/core/Serialization.h"

namespace mallowby {

void UISuccessController::Describe(mb::TypeBuilder<UISuccessController>&) {}
void UISuccessController::ShowPopup() { ShowPop(); }
void UISuccessController::HidePopup() { HidePop(); }
void UISuccessController::Next() {}
void UISuccessController::GetTwiceCoin() {}
void UISuccessController::SuccessReward() {}

}  // namespace mallowby
