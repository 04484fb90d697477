// One coin icon of the HUD's pool: idle (scaled to nothing, its picture switched off) until a pickup
// flies it from the coin's place on the screen to the coin counter's icon, which pulses as it arrives.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace mb {
class Image;
class RectTransform;
}  // namespace mb

namespace mallowby {

class UIIconCoinConroller final : public mb::Component {
 public:
  // 0.5 s to the counter (cubic ease-out), 0.1 s to vanish; the counter's icon swells to 1.2 and back
  // from 0.4 s to 0.6 s after the pickup. Scaled game time.
  void ShowIconCoin(mb::Vec3 targetPos);
  bool IsFlying() const;

  // At creation, before any pickup can fly it: its own rectangle and the counter's icon.
  void Awake() override;

 private:
  void FindCounterIcon();
  // The counter's icon in this icon's canvas units from the lower-left corner of the screen.
  mb::Vec2 CounterPosition() const;

  void SetIdle(bool idle);

  mb::Ref<mb::RectTransform> _rectTransform;
  mb::Ref<mb::RectTransform> _ownedCoinRectTransform;
  mb::Ref<mb::Image> _image;
  bool _flying = false;
};

}  // namespace mallowby
