// Screens shown and hidden through their canvas.
#include "game/ui/UIController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"

namespace mallowby {

namespace {
// Shows and hides a screen by switching the Canvas found on the same object. The canvas is looked
// up on every call rather than stored; when there is none, an error naming the object is logged
// and the screen stays as it was.
mb::Canvas* CanvasOf(const mb::Component& c) {
  auto* canvas = c.GetGameObject().GetComponent<mb::Canvas>();
  if (!canvas) mb::Log::Error("[UI] Screen \"" + c.GetGameObject().Name() + "\" has no canvas");
  return canvas;
}
}  // namespace

void UIController::ShowCanvas() {
  if (auto* canvas = CanvasOf(*this)) canvas->SetEnabled(true);
}

void UIController::HideCanvas() {
  if (auto* canvas = CanvasOf(*this)) canvas->SetEnabled(false);
}

}  // namespace mallowby
