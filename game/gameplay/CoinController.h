// A spinning coin: any volume that enters it (the layer settings decide which can) picks it up for
// one coin of the run and of the balance, whatever `value` holds.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace mb {
class ParticleSystem;
}

namespace mallowby {

class CoinController final : public mb::Component {
 public:
  static void Describe(mb::TypeBuilder<CoinController>& t);  // the scene-file fields

  // Scene-set.
  int value = 1;
  mb::Ref<mb::ParticleSystem> fxCrash;
  // Crash effects of objects sharing a parent that may land under it in one frame.
  static constexpr size_t kCrashRoom = 8;

  // Plays the burst (which outlives the coin by 5 s) and destroys the coin at the end of the frame.
  void Crash();

  void Start() override;
  void OnTriggerEnter(mb::Collider& other) override;

 private:
  void AddCoinHUD();
  void PlayGetCoin();
  void ShowGotCoin(mb::Vec3 targetPos);

  bool _collected = false;
};

}  // namespace mallowby
