// The catalogue of the game's component types: what a scene or prefab file may name in a component's
// "type", folder by folder. Each type's fields are in its Describe. The engine's own types are in
// engine/EngineTypes.cpp.
#include "game/GameTypes.h"

#include "engine/core/Serialization.h"
#include "game/core/AudioManager.h"
#include "game/core/GameManager.h"
#include "game/core/InteractionManager.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayManager.h"
#include "game/core/RemoteConfig.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/core/TutorialController.h"
#include "game/core/TutorialManager.h"
#include "game/economy/AdManager.h"
#include "game/economy/CoinManager.h"
#include "game/gameplay/BlobController.h"
#include "game/gameplay/BonusCoinController.h"
#include "game/gameplay/BonusController.h"
#include "game/gameplay/BonusItemController.h"
#include "game/gameplay/CameraController.h"
#include "game/gameplay/CoinController.h"
#include "game/gameplay/FXController.h"
#include "game/gameplay/GoalAreaController.h"
#include "game/gameplay/GoalController.h"
#include "game/gameplay/KeyController.h"
#include "game/gameplay/PlayerColliderController.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/RayCollider.h"
#include "game/gameplay/StarController.h"
#include "game/gameplay/StepController.h"
#include "game/gameplay/StopSignController.h"
#include "game/gameplay/ToonAnimator.h"
#include "game/platform/TestAdNetwork.h"
#include "game/services/LogManager.h"
#include "game/services/ServicesManager.h"
#include "game/ui/CanvasScalerByDevice.h"
#include "game/ui/FingerHint.h"
#include "game/ui/HUDController.h"
#include "game/ui/IPhoneXSafeArea.h"
#include "game/ui/LevelSelectPanel.h"
#include "game/ui/PressButton.h"
#include "game/ui/UIBootingController.h"
#include "game/ui/UIController.h"
#include "game/ui/UIDebugController.h"
#include "game/ui/UIFailedController.h"
#include "game/ui/UIGeneralController.h"
#include "game/ui/UIIconCoinConroller.h"
#include "game/ui/UILevelSelectController.h"
#include "game/ui/UILoadingController.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPlayingController.h"
#include "game/ui/UIRouletteController.h"
#include "game/ui/UICharacterSelectController.h"
#include "game/ui/SelectableCharacter.h"
#include "game/ui/PageScrollRect.h"
#include "game/ui/UISettingController.h"
#include "game/ui/UIStartController.h"
#include "game/ui/UISuccessController.h"
#include "game/ui/UIToggle.h"

namespace mallowby {

namespace {

void AddGameTypes(mb::ComponentRegistry& registry) {
  // Core: the managers of "Manager", and the stage coordinator every level carries.
  registry.Add<AudioManager>("AudioManager");
  registry.Add<GameManager>("GameManager");
  registry.Add<InteractionManager>("InteractionManager");
  registry.Add<LevelManager>("LevelManager");
  registry.Add<PlayManager>("PlayManager");
  registry.Add<RemoteConfig>("RemoteConfig");
  registry.Add<ResourceManager>("ResourceManager");
  registry.Add<StageManager>("StageManager");
  // Core: the tutorial director of "Manager" and the volumes of the teaching levels.
  registry.Add<TutorialManager>("TutorialManager");
  registry.Add<TutorialController>("TutorialController");

  // Economy.
  registry.Add<AdManager>("AdManager");
  registry.Add<CoinManager>("CoinManager");

  // Gameplay: the player's blob, its parts, and the camera rig that follows it.
  registry.Add<PlayerController>("PlayerController");
  registry.Add<PlayerColliderController>("PlayerColliderController");
  registry.Add<RayCollider>("RayCollider");
  registry.Add<ToonAnimator>("ToonAnimator");
  registry.Add<CameraController>("CameraController");
  // Gameplay: the course's blobs and pickups.
  registry.Add<BlobController>("BlobController");
  registry.Add<CoinController>("CoinController");
  registry.Add<StarController>("StarController");
  registry.Add<KeyController>("KeyController");
  // Gameplay: moving steps and the stop signs on them.
  registry.Add<StepController>("StepController");
  registry.Add<StopSignController>("StopSignController");
  // Gameplay: the goal, its area and bonus blocks, and the enemy wall behind it.
  registry.Add<GoalController>("GoalController");
  registry.Add<GoalAreaController>("GoalAreaController");
  registry.Add<BonusItemController>("BonusItemController");
  registry.Add<BonusCoinController>("BonusCoinController");
  registry.Add<BonusController>("BonusController");
  // Gameplay: the blob's particle effects.
  registry.Add<FXController>("FXController");

  // Platform: the built-in test advertising network.
  registry.Add<TestAdNetwork>("TestAdNetwork");

  // Services.
  registry.Add<LogManager>("LogManager");
  registry.Add<ServicesManager>("ServicesManager");
  registry.Add<IDFA>("IDFA");

  // UI: the screens and the manager that switches them.
  registry.Add<UIManager>("UIManager");
  registry.Add<UIController>("UIController");
  registry.Add<UIBootingController>("UIBootingController");
  registry.Add<UILoadingController>("UILoadingController");
  // UI: the always-present overlay, the in-run overlay and the HUD of size labels and coin icons.
  registry.Add<UIGeneralController>("UIGeneralController");
  registry.Add<UIPlayingController>("UIPlayingController");
  registry.Add<FingerHint>("FingerHint");
  registry.Add<HUDController>("HUDController");
  registry.Add<UIIconCoinConroller>("UIIconCoinConroller");
  // UI: the popups (result, settings, debug) and their parts.
  registry.Add<UISuccessController>("UISuccessController");
  registry.Add<UIFailedController>("UIFailedController");
  registry.Add<UISettingController>("UISettingController");
  registry.Add<UIToggle>("UIToggle");
  registry.Add<UIDebugController>("UIDebugController");
  // UI: layout helpers.
  registry.Add<PressButton>("PressButton");
  registry.Add<CanvasScalerByDevice>("CanvasScalerByDevice");
  registry.Add<IPhoneXSafeArea>("IPhoneXSafeArea");
  // UI: the home screen and its level-select strip.
  registry.Add<UIStartController>("UIStartController");
  registry.Add<UILevelSelectController>("UILevelSelectController");
  registry.Add<LevelSelectPanel>("LevelSelectPanel");
  // UI: the roulette.
  registry.Add<UIRouletteController>("UIRouletteController");
  // UI: the character collection and its strip.
  registry.Add<UICharacterSelectController>("UICharacterSelectController");
  registry.Add<SelectableCharacter>("SelectableCharacter");
  registry.Add<PageScrollRect>("PageScrollRect");
}

}  // namespace

void RegisterGameTypes() {
  static const bool added = (AddGameTypes(mb::ComponentRegistry::Instance()), true);
  (void)added;
}

}  // namespace mallowby
