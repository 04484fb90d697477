// Touch, mouse and key input into press, release and back streams.
#include "game/core/InteractionManager.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"

namespace mallowby {

bool InteractionManager::PointerOverUi() const {
  const mb::Input& in = GetInput();
  const auto* ui = GetWorld().Get<mb::UiSystem>();
  if (!ui) return false;
  if (in.TouchCount() > 0) return ui->IsPointerOverUI(in.GetTouch(0).fingerId);
  if (in.PointerIsTouch()) return false;
  return ui->IsPointerOverUI(mb::UiSystem::kMousePointer);
}

bool InteractionManager::MouseClickedUiInOneFrame() const {
  const mb::Input& in = GetInput();
  const auto* ui = GetWorld().Get<mb::UiSystem>();
  return ui && in.TouchCount() == 0 && !in.PointerIsTouch() && in.PointerDown() && in.PointerUp() &&
         ui->Raycast(in.PointerPosition()) != nullptr;
}

void InteractionManager::Update() {
  const mb::Input& in = GetInput();
  if (MouseClickedUiInOneFrame()) {
    // Pressed and released within one frame: the UI test has already ended, so the element under
    // the click decides, and both edges are swallowed at once.
    _isTouching = false;
  } else if (PointerOverUi()) {
    _isTouching = true;
  } else {
    if (in.PointerDown()) _onTouchDown.OnNext(in.PointerPosition());
    if (in.PointerUp()) {
      if (!_isTouching) _onTouchUp.OnNext();
      _isTouching = false;
    }
  }
  if (in.KeyDown(mb::Key::Space)) _onTouchDown.OnNext(in.PointerPosition());
  if (in.KeyUp(mb::Key::Space)) _onTouchUp.OnNext();
  if (in.KeyDown(mb::Key::Escape)) _onEscape.OnNext();
}

}  // namespace mallowby
