// The base of every popup window: two ways to open (a scale bounce, a slide up from below the screen)
// and two to close, each a tween sequence over the popup's panel, the full-screen dimmer behind it
// and its buttons, which pop in one after another. The router closes the result popups through the
// virtual HidePopup() whenever the screens change, also when they are already closed.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/ui/UIController.h"

namespace mb {
class Image;
}

namespace mallowby {

class UIPopupController : public UIController {
 public:
  static void Describe(mb::TypeBuilder<UIPopupController>& t);  // the scene-file fields
  // The base's fields, for the Describe of a derived popup.
  template <class T>
  static void DescribePopup(mb::TypeBuilder<T>& t);

  virtual void ShowPop();
  // Base: hides the canvas at once, with no transition.
  virtual void HidePopup();
  // Base: reloads the current level, then a light haptic tap.
  virtual void Retry();
  void ShowSlide();
  void HidePop();
  void HideSlide();

  // Takes the panel's resting world position. A popup that starts differently (settings, debug)
  // replaces this and never slides.
  void Start() override;

 protected:
  mb::Ref<mb::GameObject> _popup;
  mb::Ref<mb::Image> _bgScreen;
  std::vector<mb::Ref<mb::GameObject>> _buttons;
  mb::Vec3 _firstPos{};
};

}  // namespace mallowby
