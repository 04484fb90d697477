// The SDL2_mixer device and SDL rumble haptics on a machine without sound or rumble hardware: the
// dummy audio driver stands in for a sound card; a driver that does not exist stands for none.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/backend/sdl/SdlAudioDevice.h"
#include "engine/backend/sdl/SdlHaptics.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

mb::AudioClipPtr Tone(int rate, int channels, double seconds) {
  std::vector<int16_t> samples(static_cast<size_t>(rate * seconds) * channels, 1000);
  return std::make_shared<const mb::AudioClip>("tone", rate, channels, std::move(samples));
}

}  // namespace

TEST(SdlAudioDevice, PlaysConvertedClipsOnVoicesThatStopAndEnd) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  mb::SdlAudioDevice device;
  ASSERT_TRUE(device.IsOpen());
  mb::VoiceId longVoice = device.Play(Tone(22050, 1, 5.0), 0.5f, false);  // resampled and made stereo
  mb::VoiceId loopVoice = device.Play(Tone(48000, 2, 0.05), 1.0f, true);
  ASSERT_NE(longVoice, mb::NoVoice);
  ASSERT_NE(loopVoice, mb::NoVoice);
  EXPECT_TRUE(device.IsPlaying(longVoice));
  device.SetMasterVolume(0.7f);
  EXPECT_FLOAT_EQ(device.MasterVolume(), 0.7f);
  device.Stop(longVoice);
  EXPECT_FALSE(device.IsPlaying(longVoice));

  mb::VoiceId shortVoice = device.Play(Tone(44100, 1, 0.02), 1.0f, false);
  device.Stop(longVoice);  // stale: must not touch the sound now on that channel
  EXPECT_TRUE(device.IsPlaying(shortVoice));
  for (int i = 0; i < 100 && device.IsPlaying(shortVoice); ++i) SDL_Delay(10);
  EXPECT_FALSE(device.IsPlaying(shortVoice));
  EXPECT_TRUE(device.IsPlaying(loopVoice));
  EXPECT_EQ(device.Play(std::make_shared<const mb::AudioClip>(), 1, false), mb::NoVoice);
}

TEST(SdlAudioDevice, WithoutAnAudioOutputItSaysSoOnceAndStaysSilent) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  {
    mb::SdlAudioDevice device;
    EXPECT_FALSE(device.IsOpen());
    mb::VoiceId v = device.Play(Tone(44100, 1, 0.5), 1, false);
    EXPECT_EQ(v, mb::NoVoice);
    device.Stop(v);
    device.SetMasterVolume(0.5f);
    device.SetPaused(true);
    EXPECT_FALSE(device.IsPlaying(v));
  }
  EXPECT_EQ(log.CountContaining("[Audio]"), 1u);
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlHaptics, CuesAndTheirPulseTimerAreSafeWithOrWithoutARumbleDevice) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  mb::World world;
  {
    mb::SdlHaptics haptics(world);
    haptics.Success();
    haptics.Warning();
    world.Step(1.0f / 60);
  }
  world.Step(1.0f / 60);  // the pulse timer left with the object
  EXPECT_EQ(log.Count(mb::LogLevel::Warning) + log.Count(mb::LogLevel::Error), 0u)
      << "a machine without rumble is no fault: one information line at most";
}
