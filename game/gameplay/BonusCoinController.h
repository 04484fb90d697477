// A confetti trigger of the goal area: every entry of the player creates another confetti burst 20
// units beyond it (+z), beside it under the same parent. Nothing removes the copies. The first copy
// is made with the goal area and kept inactive until that first entry, so that entering allocates
// nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Serialization.h"

namespace mallowby {

class BonusCoinController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<BonusCoinController>& t);  // the scene-file fields

  mb::Prefab paperShower;  // scene-set: the confetti template

  void Start() override;
  void OnTriggerEnter(mb::Collider& other) override;

 private:
  mb::Ref<mb::GameObject> _readyShower;  // the first entry's copy, inactive until then
};

}  // namespace mallowby
