// The inset of a screen's content on very tall phones (a screen at least twice as high as it is
// wide): 21 units clear of the bottom edge and 44 of the top, where such phones keep their home bar
// and their camera notch. Applied once, when the object wakes, to the rectangle on the same object;
// the rectangle keeps its horizontal extent.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mallowby {

class IPhoneXSafeArea final : public mb::Component {
 public:
  // Whole-number height ÷ width of 2 or more: 1125 x 2436 and 1080 x 2160 are, 1080 x 2159 is not.
  static bool NeedsInset(mb::Vec2 screenSize);

  void PortraitOffset();
  void Awake() override;
};

}  // namespace mallowby
