// A tutorial volume.
#include "game/core/TutorialController.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "game/base/GameState.h"
#include "game/base/TagsAndLayers.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/TutorialManager.h"

namespace mallowby {

// Turns the player's entry into a trigger volume into one call on the tutorial director.
// OnTriggerEnter first filters by tag, game state, replay and step range, and a volume rejected
// there stays active for a later entry. One that passes deactivates itself and then hands its step
// to the director, if there is one.
void TutorialController::Describe(mb::TypeBuilder<TutorialController>& t) {
  t.Field("tutorialType", &TutorialController::_tutorialType);
}

void TutorialController::OnTriggerEnter(mb::Collider& other) {
  if (!other.GetGameObject().CompareTag(tags::kPlayer)) return;
  // Only a run is taught: a blob that walks on behind another screen leaves the volumes as they are.
  const PlayManager* pm = PlayManager::Instance();
  // Without a play manager the state counts as Loading, so the volume ignores the player.
  const GameState state = pm ? pm->CurrentGameState() : GameState::Loading;
  if (state != GameState::Playing && state != GameState::Goal) return;
  if (const LevelManager* levels = LevelManager::Instance()) {
    const auto& records = levels->DataList();
    // The empty check protects the access to records[0].
    if (levels->CurrentLevel() == 0 && !records.empty() && records[0].isCleared) return;
  }
  const auto type = static_cast<int32_t>(_tutorialType);
  // The scene value may lie outside the enum: -1 or 7 returns here, before the volume is
  // deactivated.
  if (type < 0 || type > static_cast<int32_t>(TutorialType::prohibit)) return;
  GetGameObject().SetActive(false);
  TutorialManager* director = TutorialManager::Instance();
  if (!director) return;
  switch (_tutorialType) {
    case TutorialType::none:
      director->ShowTutorialNone();
      break;
    case TutorialType::squash:
      director->ShowTutorialSquash();
      break;
    case TutorialType::jump:
      director->ShowTutorialJump();
      break;
    case TutorialType::spin:
      director->ShowTutorialSpin();
      break;
    case TutorialType::fall:
      director->ShowTutorialFall();
      break;
    case TutorialType::free:
      director->ShowTutorialFree();
      break;
    case TutorialType::prohibit:
      director->SetTutorialProhibit();
      break;
  }
}

}  // namespace mallowby
