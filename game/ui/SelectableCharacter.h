// One slot of the character strip: a character model standing on the strip, small and set back while
// another slot is focused, big and forward while it is focused itself. Its box collider entering the
// strip's focus volume focuses it; the focused slot's collider is off so that it cannot enter again
// until it has been unselected and settled back.
//
// The materials are the body colours of the model: locked characters wear the greyed one.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace mb {
class BoxCollider;
class Collider;
class MeshRenderer;
}  // namespace mb

namespace mallowby {

class UICharacterSelectController;

class SelectableCharacter final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<SelectableCharacter>& t);  // the scene-file fields and calls

  const std::string& Title() const { return _title; }
  mb::Color DisableMaterial() const { return _disableMaterial; }

  // Scale 80 and z -100 over 0.2 s; the collider off at once.
  void Select();
  // Scale 20 and z -50 over 0.2 s; the collider back on when the move ends.
  void Unselect();
  // The unlocked look (true) or the locked one.
  void Active(bool isActive);
  // The unlock: a shake, a shrink to nothing that turns the look unlocked, and a bounce back to the
  // focused size; ends one unit right of where it started.
  void ActiveAnimate();
  // Asks the screen to bring this slot to the centre.
  void TapCharacter();

  void Awake() override;
  void OnTriggerEnter(mb::Collider& other) override;

 private:
  void SetCollider(bool enabled);
  void SetLook(mb::Color material);

  // Scene-set.
  std::string _title;
  mb::Color _disableMaterial{0.78f, 0.76f, 0.8f, 1};
  mb::Color _defaultMaterial{1, 1, 1, 1};
  // Found at wake: the model's body (on this object or, for a model placed as a child, the first one
  // below it) and the screen above.
  mb::Ref<mb::MeshRenderer> _renderer;
  mb::Ref<UICharacterSelectController> _characterSelectController;
  // The focus moves of this slot: a new one replaces the one under way.
  mb::Tween _scaleTween;
  mb::Tween _zTween;
};

}  // namespace mallowby
