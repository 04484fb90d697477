// Raw input into the game's three streams: a press (with the pointer position), a release, and the
// back key. Presses and releases that land on the user interface are swallowed, so that a tap on a
// button never squashes, jumps or starts a run.
//
// Touches: a frame in which the first touch is over an element sets the mark and publishes nothing;
// the next pointer release is then swallowed and clears the mark. The mouse gets the same test while
// its button is down (a click on a home-screen button must not start a run). Space stands in for the
// finger and is never filtered.
#pragma once

#include "engine/core/Math.h"
#include "engine/reactive/Reactive.h"
#include "game/base/Singleton.h"

namespace mallowby {

class InteractionManager final : public Singleton<InteractionManager> {
 public:
  mb::Stream<mb::Vec2> OnTouchDown() const { return _onTouchDown.AsStream(); }
  mb::Stream<mb::Unit> OnTouchUp() const { return _onTouchUp.AsStream(); }
  mb::Stream<mb::Unit> OnEscape() const { return _onEscape.AsStream(); }

  void Update() override;

 private:
  bool PointerOverUi() const;
  bool MouseClickedUiInOneFrame() const;

  mb::Subject<mb::Vec2> _onTouchDown;
  mb::Subject<mb::Unit> _onTouchUp;
  mb::Subject<mb::Unit> _onEscape;
  bool _isTouching = false;
};

}  // namespace mallowby
