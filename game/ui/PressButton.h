// A button whose face (its first child) sinks by `height` while the pointer holds it down, and comes
// back up on release or when the press turns into a drag. The face's place is recorded at every
// press, so a layout that moved it between presses is respected. A press on a button that is not
// interactable records the place but leaves the face where it is.
//
// A UI face's place is its anchored position (the UI system places it from its anchors every frame);
// a face without a RectTransform uses its local position.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/Selectable.h"

namespace mallowby {

class PressButton final : public mb::Button {
 public:
  static void Describe(mb::TypeBuilder<PressButton>& t);  // the button's fields, and "height"

  // The sinking face is the press's feedback: the button does not also shrink unless told to.
  PressButton() { pressedScale = 1; }

  float height = 0;

  void OnPointerDown() override;
  void OnPointerUp() override;

 private:
  mb::GameObject* Face() const;

  mb::Vec3 _baseChildPos{};
  bool _recorded = false;  // a release without a press leaves the face alone
};

}  // namespace mallowby
