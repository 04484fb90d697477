// The base of every popup window: two ways to open (a scale bounce, a slide up from below the screen)
// and two to close, each a tween sequence over the popup's panel, the full-screen dimmer behind it
// and its buttons, which pop in one after another. The router closes the result popups through the
// virtual HidePopup() whenever the screens change, also when they are already closed.
//
// A popup catches the pointer from the start of an opening and lets it through to what is behind
// from the start of a closing (its dimmer still fading must not swallow the next screen's taps).
// No transition stops an earlier one: a later call starts its tweens alongside any still running, and
// a closing disables the canvas when it completes whatever happened since. Every tween ends with the
// popup's object. Durations are scaled game time.
//
// Positions of UI elements: the UI system places an element from its anchors every frame, so a
// popup's positions (the panel's resting place, the slide) are the element's anchored position (x, y)
// with its local z; an element without a RectTransform uses its world position.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"  // complete for DescribePopup's field of the dimmer
#include "game/ui/UIController.h"

namespace mb {
class GameObject;
class TweenManager;
}  // namespace mb

namespace mallowby {

class UIPopupController : public UIController {
 public:
  static void Describe(mb::TypeBuilder<UIPopupController>& t);  // the scene-file fields
  // The base's fields ("popup", "bgScreen", "buttons"), for the Describe of a derived popup.
  template <class T>
  static void DescribePopup(mb::TypeBuilder<T>& t) {
    t.Field("popup", &UIPopupController::_popup);
    t.Field("bgScreen", &UIPopupController::_bgScreen);
    t.Field("buttons", &UIPopupController::_buttons);
  }

  // Scale bounce: the dimmer fades in to 0.8 black (0.2 s), the panel grows to 1.1 (0.15 s) and
  // settles at 1 (0.15 s); then the buttons pop in, 0.2 s each, 0.2 s apart.
  virtual void ShowPop();
  // Base: hides the canvas at once, with no transition.
  virtual void HidePopup();
  // Base: reloads the current level, then a light haptic tap.
  virtual void Retry();
  // Slide: the dimmer fades in (0.2 s), the panel rises from 2000 units below its resting place
  // (0.3 s); then the buttons pop in as for ShowPop.
  void ShowSlide();
  // The buttons shrink one after another (0.1 s each) while the panel swells to 1.1 and shrinks to 0
  // with the dimmer fading out (0.15 s); the canvas is disabled when both are done.
  void HidePop();
  // The buttons shrink one after another (0.05 s each), then the panel drops 2000 units while the
  // dimmer fades out (0.1 s); then the canvas is disabled.
  void HideSlide();

  // Takes the panel's resting place. A popup that starts differently (settings, debug) replaces this
  // and never slides.
  void Start() override;

 protected:
  // Where a UI element stands (see the banner) and how to put it there.
  static mb::Vec3 PlaceOf(const mb::GameObject& element);
  static void SetPlace(mb::GameObject& element, mb::Vec3 place);

  mb::Ref<mb::GameObject> _popup;
  mb::Ref<mb::Image> _bgScreen;
  std::vector<mb::Ref<mb::GameObject>> _buttons;
  mb::Vec3 _firstPos{};

 private:
  // Through a CanvasGroup on the popup's object, added at the first closing when the scene has none.
  void CatchPointer(bool catches);
  // The panel, the dimmer and the buttons as an opening leaves them before its sequence starts.
  void PrepareOpening();
  // Both openings' sequence, begun with the dimmer's fade to black (or its length without a dimmer).
  mb::Sequence OpeningWithDimmer(mb::TweenManager& tw);
  // Where an opening ends, at once (a world without tweens).
  void EndOpeningAtOnce();
  // The last step of both openings.
  void RevealButtons();
  // Both closings' button part: the buttons shrink to nothing one after another, `each` seconds apiece.
  void ShrinkButtons(mb::Sequence& seq, mb::TweenManager& tw, float each);
  // The panel's place (see the banner) to `place`; the panel must exist.
  mb::Tween MovePanel(mb::TweenManager& tw, mb::Vec3 place, float duration);
};

}  // namespace mallowby
