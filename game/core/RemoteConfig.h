// The remote-settings fetch of the boot scene: starts the process's one fetch when its object wakes,
// polls it every frame, and on completion (fresh, cached or built-in values) logs the origin with
// the "TestKey" value and lets the boot screen on the same object load "Manager".
#pragma once

#include "engine/core/Component.h"

namespace mallowby {

enum class ConfigOrigin;

class RemoteConfig final : public mb::Component {
 public:
  void InitRemoteSettings();
  void ApplyRemoteSettings(ConfigOrigin origin);

  void Awake() override;
  void Update() override;

 private:
  bool _applied = false;
};

}  // namespace mallowby
