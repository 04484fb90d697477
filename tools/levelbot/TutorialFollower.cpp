// The level bot's tutorial follower.
#include "tools/levelbot/TutorialFollower.h"

#include "game/core/TutorialManager.h"
#include "game/gameplay/PlayerController.h"

namespace mbbot {

std::optional<bool> TutorialFinger(const mallowby::PlayerController& pc, bool fingerDown) {
  using Step = mallowby::TutorialManager::TutorialType;
  const mallowby::TutorialManager* tutorial = mallowby::TutorialManager::Instance();
  if (!tutorial) return std::nullopt;
  switch (tutorial->EnableTutorial()) {
    case Step::enableFree:
      return std::nullopt;
    // Pressed where the step wants the blob, the hold goes on until the ring has filled.
    case Step::enableSquash:
      return fingerDown || pc.IsGrounded();
    case Step::enableSpin:
      return fingerDown || !pc.IsGrounded();
    case Step::prohibitUp:
      return true;
    case Step::enableJump:
    case Step::enableFall:
      return !fingerDown;
    case Step::none:
      return false;
  }
  return std::nullopt;
}

}  // namespace mbbot
