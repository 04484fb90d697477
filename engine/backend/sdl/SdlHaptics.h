// Haptic cues as rumble over SDL2: the first game controller that can rumble, else the first haptic
// device with rumble (a phone's vibrator). Nothing happens without one. Cues with several pulses are
// timed by a frame stage of the world; a new cue cancels the rest of the one before.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/Haptics.h"

namespace mb {

class World;

class SdlHaptics final : public Haptics {
 public:
  // `world` must outlive this object.
  explicit SdlHaptics(World& world);
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  bool HasDevice() const;

 protected:
  void Emit(HapticCue cue) override;

 private:
  struct Device;
  struct Pending {
    uint64_t at = 0;  // SDL ticks, ms
    HapticPulse pulse{};
    bool live = false;
  };
  void Scan(uint64_t now);
  void Rumble(const HapticPulse& pulse);
  void Pump();

  World& _world;
  int _stageCallback = 0;
  bool _controllers = false;  // subsystems this object started
  bool _haptic = false;
  uint64_t _lastScan = 0;
  bool _scanned = false;
  std::unique_ptr<Device> _device;
  Pending _pending[4];
};

}  // namespace mb
