/*
 * Insets a screen's content when its object wakes, if the screen is tall enough, by writing fixed
 * offsets to the rectangle on that same object.
 */
#include "game/ui/IPhoneXSafeArea.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace mallowby {

namespace {
const mb::Vec2 kBottomLeft{0, 21};
const mb::Vec2 kTopRight{0, -44};
}  // namespace

bool IPhoneXSafeArea::NeedsInset(mb::Vec2 screenSize) {
  const long width = std::lround(screenSize.x), height = std::lround(screenSize.y);
  // The width test comes first so a zero width never divides; 2436 / 1125 is cut to 2 and passes.
  return width > 0 && height / width >= 2;
}

void IPhoneXSafeArea::PortraitOffset() {
  auto* rect = GetGameObject().GetComponent<mb::RectTransform>();
  if (!rect) {
    mb::Log::Warning("[IPhoneXSafeArea] \"" + GetGameObject().Name() + "\" has no RectTransform to inset");
    return;
  }
  rect->SetOffsetMin(kBottomLeft);
  rect->SetOffsetMax(kTopRight);
}

void IPhoneXSafeArea::Awake() {
  if (NeedsInset(GetWorld().App().screenSize)) PortraitOffset();
}

}  // namespace mallowby
