// Process-wide start-up duties (frame rate, tween capacity, attribution, consent, system objects,
// reminder, experiment report), the save at every pause, resume and quit, and two scene-set mode
// flags: isAd (capture mode: a failed run restarts by itself) and isNum (numeric size labels).
#pragma once

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Serialization.h"
#include "game/base/Singleton.h"

namespace mallowby {

class GameManager final : public Singleton<GameManager> {
 public:
  static void Describe(mb::TypeBuilder<GameManager>& t);  // the scene-file fields

  // Scene-set.
  std::vector<mb::Prefab> systemTemplates;
  bool isAd = false;
  bool isNum = false;

  void RequestATT();
  void InitLocalPush();
  void ActivateAdvertiserTracking();

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  std::vector<mb::Ref<mb::GameObject>> _instancedSystemObjects;
};

}  // namespace mallowby
