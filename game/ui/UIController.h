// The base of every screen: a behaviour on an object that carries its own canvas, shown and hidden
// by the canvas's enabled flag alone (a hidden screen keeps its objects, subscriptions and tweens).
// Registered on its own as a plain screen for screens that need no behaviour yet.
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

class UIController : public mb::Component {
 public:
  virtual void ShowCanvas();
  virtual void HideCanvas();
};

}  // namespace mallowby
