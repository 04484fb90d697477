// Haptic feedback: four cues and one global switch (the settings screen's). Implementations: the
// recording one for headless runs and the SDL rumble one; a platform without a vibrator simply
// does nothing. The owner of an implementation publishes it with world.Provide<mb::Haptics>(&h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mb {

enum class HapticCue : uint8_t { LightTap, MediumTap, Success, Warning };

const char* HapticCueName(HapticCue cue);

// One motor pulse of a cue: starts `delayMs` after the cue, lasts `durationMs`; strengths in 0..1
// for the low-frequency (heavy) and high-frequency (light) motors.
struct HapticPulse {
  uint16_t delayMs;
  uint16_t durationMs;
  float low;
  float high;
};

// A cue's pulses, shortest first; `count` receives how many.
const HapticPulse* HapticPattern(HapticCue cue, size_t& count);

class Haptics {
 public:
  virtual ~Haptics() = default;

  void LightTap() { Play(HapticCue::LightTap); }
  void MediumTap() { Play(HapticCue::MediumTap); }
  void Success() { Play(HapticCue::Success); }
  void Warning() { Play(HapticCue::Warning); }
  // Does nothing while switched off.
  void Play(HapticCue cue) {
    if (_enabled) Emit(cue);
  }

  void SetEnabled(bool enabled) { _enabled = enabled; }
  bool Enabled() const { return _enabled; }

 protected:
  // Only called while enabled.
  virtual void Emit(HapticCue cue) = 0;

 private:
  bool _enabled = true;
};

}  // namespace mb
