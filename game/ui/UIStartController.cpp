// Placeholder bodies (replaced by the real UIStartController).
#include "game/ui/UIStartController.h"

#include "engine/core/Serialization.h"

namespace mallowby {

void UIStartController::Describe(mb::TypeBuilder<UIStartController>&) {}
void UIStartController::ShowCanvas() { UIController::ShowCanvas(); }
void UIStartController::HideCanvas() { UIController::HideCanvas(); }
void UIStartController::UpdatePanels() {}
void UIStartController::TapPlayerSizeUp() {}
void UIStartController::TapCharacterSelect() {}

}  // namespace mallowby
