// The loading overlay shown while a level scene is replaced. Its look is static.
#pragma once

#include "game/ui/UIController.h"

namespace mallowby {

class UILoadingController final : public UIController {
 public:
  void ShowCanvas() override;
  void HideCanvas() override;
};

}  // namespace mallowby
