// The sound output that sources talk to. One implementation per backend: RecordingAudioDevice
// (headless, the default), the SDL2_mixer device, a Web Audio device. All calls come from the main
// thread. Volumes are linear gains in 0..1; a voice's gain is multiplied by the master volume.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"

namespace mb {

// A playing sound. Ids are never reused within a device, so a stale id (its sound ended and the
// voice was taken by another sound) is simply not playing any more: Stop and SetVolume ignore it.
using VoiceId = uint32_t;
inline constexpr VoiceId NoVoice = 0;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;

  // Starts `clip` on a free voice (the oldest voice is taken when all are busy). NoVoice when
  // nothing can play: an empty clip, or a device that failed to open.
  virtual VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  // False once the sound ended, was stopped or lost its voice.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual void SetMasterVolume(float volume) = 0;
  virtual float MasterVolume() const = 0;
  // Holds every voice where it is (app in the background) or lets them go on.
  virtual void SetPaused(bool /*paused*/) {}
  // Called at the start of every frame with the frame number and unscaled seconds of the world.
  virtual void Tick(uint64_t /*frame*/, double /*seconds*/) {}
};

}  // namespace mb
