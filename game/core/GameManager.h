// Process-wide start-up duties (frame rate, tween capacity, attribution, consent, system objects,
// reminder, experiment report), the save at every pause, resume and quit, and three scene-set
// mode flags: isAd (capture mode: a failed run restarts by itself), isNum (numeric size labels),
// isBack (exposed, read by nothing yet).
#pragma once

#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Serialization.h"
#include "game/core/Singleton.h"

namespace mallowby {

class SocialSdkInitializer;

class GameManager final : public Singleton<GameManager> {
 public:
  GameManager();
  ~GameManager() override;

  // Scene-set.
  std::vector<mb::Prefab> systemTemplates;
  bool isAd = false;
  bool isNum = false;
  bool isBack = false;

  void RequestATT();
  void InitLocalPush();
  void ActivateAdvertiserTracking();
  const std::vector<mb::Ref<mb::GameObject>>& InstancedSystemObjects() const { return _instancedSystemObjects; }

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  std::vector<mb::Ref<mb::GameObject>> _instancedSystemObjects;
  std::unique_ptr<SocialSdkInitializer> _socialInit;
};

}  // namespace mallowby
