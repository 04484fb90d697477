// The cue patterns shared by every rumble implementation. Taps are single short pulses on the light
// motor; success is two rising pulses, warning three heavy buzzes, so they read apart without
// looking at the screen.
#include "engine/audio/Haptics.h"

namespace mb {

namespace {

constexpr HapticPulse LightPattern[] = {{0, 18, 0.0f, 0.35f}};
constexpr HapticPulse MediumPattern[] = {{0, 35, 0.35f, 0.6f}};
constexpr HapticPulse SuccessPattern[] = {{0, 50, 0.2f, 0.5f}, {110, 80, 0.45f, 0.9f}};
constexpr HapticPulse WarningPattern[] = {{0, 90, 0.8f, 0.3f}, {150, 90, 0.8f, 0.3f}, {300, 140, 1.0f, 0.4f}};

template <size_t N>
const HapticPulse* Out(const HapticPulse (&p)[N], size_t& count) {
  count = N;
  return p;
}

}  // namespace

const char* HapticCueName(HapticCue cue) {
  switch (cue) {
    case HapticCue::LightTap:
      return "LightTap";
    case HapticCue::MediumTap:
      return "MediumTap";
    case HapticCue::Success:
      return "Success";
    case HapticCue::Warning:
      return "Warning";
  }
  return "?";
}

const HapticPulse* HapticPattern(HapticCue cue, size_t& count) {
  switch (cue) {
    case HapticCue::LightTap:
      return Out(LightPattern, count);
    case HapticCue::MediumTap:
      return Out(MediumPattern, count);
    case HapticCue::Success:
      return Out(SuccessPattern, count);
    case HapticCue::Warning:
      return Out(WarningPattern, count);
  }
  count = 0;
  return nullptr;
}

}  // namespace mb
