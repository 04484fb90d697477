// Headless haptics: keeps the cues that were emitted (while switched on), in order.
#pragma once

#include <vector>

#include "engine/audio/Haptics.h"

namespace mb {

class RecordingHaptics final : public Haptics {
 public:
  RecordingHaptics();
  const std::vector<HapticCue>& Cues() const { return _cues; }
  void Clear() { _cues.clear(); }

 protected:
  void Emit(HapticCue cue) override;

 private:
  std::vector<HapticCue> _cues;
};

}  // namespace mb
