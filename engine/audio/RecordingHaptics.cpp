// RecordingHaptics: room for a long session's cues up front, so recording does not allocate per frame.
#include "engine/audio/RecordingHaptics.h"

namespace mb {

RecordingHaptics::RecordingHaptics() { _cues.reserve(256); }

void RecordingHaptics::Emit(HapticCue cue) { _cues.push_back(cue); }

}  // namespace mb
