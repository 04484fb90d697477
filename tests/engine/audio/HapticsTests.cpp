// Haptic cues: recorded in order while on, nothing at all while switched off.
#include <gtest/gtest.h>

#include "engine/audio/RecordingHaptics.h"

// Cues sent through the named methods and through Play directly are both tried while switched off,
// so the switch has to cover both routes.
TEST(Haptics, CuesAreRecordedInOrderAndNoneWhileSwitchedOff) {
  mb::RecordingHaptics haptics;
  haptics.LightTap();
  haptics.Warning();
  haptics.SetEnabled(false);
  haptics.MediumTap();
  haptics.Success();
  haptics.Play(mb::HapticCue::LightTap);
  EXPECT_FALSE(haptics.Enabled());
  haptics.SetEnabled(true);
  haptics.Success();
  // Comparing the whole list also proves that the three cues sent while off are dropped for good,
  // not held back and added once the switch is on again.
  EXPECT_EQ(haptics.Cues(),
            (std::vector<mb::HapticCue>{mb::HapticCue::LightTap, mb::HapticCue::Warning, mb::HapticCue::Success}));
}

TEST(Haptics, EveryCueHasAPatternOfShortPulsesWithinMotorRange) {
  for (mb::HapticCue cue :
       {mb::HapticCue::LightTap, mb::HapticCue::MediumTap, mb::HapticCue::Success, mb::HapticCue::Warning}) {
    SCOPED_TRACE(mb::HapticCueName(cue));
    size_t count = 0;
    const mb::HapticPulse* pulses = mb::HapticPattern(cue, count);
    // An ASSERT, because the next check reads pulses[0], which an empty pattern does not have.
    ASSERT_GT(count, 0u);
    EXPECT_EQ(pulses[0].delayMs, 0);  // a cue is felt at once
    for (size_t i = 0; i < count; ++i) {
      EXPECT_GT(pulses[i].durationMs, 0);
      EXPECT_LE(pulses[i].durationMs, 250);
      EXPECT_GE(pulses[i].low, 0.0f);
      EXPECT_LE(pulses[i].high, 1.0f);
    }
  }
}
