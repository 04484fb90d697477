// A tutorial volume of a teaching level: the first time the player's contact volume enters it during
// a run in a load of the level, it deactivates itself and switches the tutorial director to its step. A replay
// of the first level after it was cleared shows no tutorial: its volumes then ignore the player (and
// stay active). Without a director (the remote switch "tutorial_on" off) a volume only deactivates.
// The object carries the trigger volume (a BoxCollider with isTrigger, layer "Trigger").
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Serialization.h"

namespace mallowby {

class TutorialController final : public mb::Component {
 public:
  // The step a volume asks of the director.
  enum class TutorialType : int32_t { none = 0, squash = 1, jump = 2, spin = 3, fall = 4, free = 5, prohibit = 6 };

  static void Describe(mb::TypeBuilder<TutorialController>& t);  // the scene-file fields

  TutorialType GetTutorialType() const { return _tutorialType; }

  void OnTriggerEnter(mb::Collider& other) override;

 private:
  TutorialType _tutorialType = TutorialType::none;  // scene-set
};

}  // namespace mallowby

template <>
struct mb::EnumNames<mallowby::TutorialController::TutorialType> {
  static constexpr const char* names[] = {"none", "squash", "jump", "spin", "fall", "free", "prohibit"};
};
