// Haptic cues through navigator.vibrate (phones' browsers that have it; elsewhere nothing happens).
// A cue's pulses become one vibration pattern; the browser cancels the pattern before it.
#pragma once

#include "engine/audio/Haptics.h"

namespace mb {

class WebHaptics final : public Haptics {
 public:
  // Whether this browser can vibrate at all.
  static bool Available();

 protected:
  void Emit(HapticCue cue) override;
};

}  // namespace mb
