// The native audio device over SDL2_mixer: one mixer channel per voice, clips converted once to the
// output format and kept. Fails soft: without an audio device it logs one line and stays silent.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"

struct Mix_Chunk;

namespace mb {

class SdlAudioDevice final : public AudioDevice {
 public:
  struct Options {
    int frequency = 44100;
    int channels = 2;
    int bufferFrames = 1024;  // ~23 ms at 44.1 kHz: short enough for taps, safe on phones
    int voices = 16;          // at most MaxVoices
  };
  static constexpr int MaxVoices = 64;

  SdlAudioDevice() : SdlAudioDevice(Options{}) {}
  explicit SdlAudioDevice(const Options& options);
  ~SdlAudioDevice() override;
  SdlAudioDevice(const SdlAudioDevice&) = delete;
  SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

  // False when no output could be opened; every call is then a silent no-op.
  bool IsOpen() const { return _open; }

  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetMasterVolume(float volume) override;
  float MasterVolume() const override { return _master; }
  void SetPaused(bool paused) override;

 private:
  struct Sound {
    std::vector<uint8_t> pcm;  // in the output format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  const Sound* SoundFor(const AudioClip& clip);
  int ChannelOf(VoiceId voice) const;
  void ApplyVolume(int channel);

  bool _open = false;
  int _frequency = 0;
  uint16_t _format = 0;
  int _channels = 0;
  int _voices = 0;
  float _master = 1;
  uint32_t _nextSerial = 1;
  VoiceId _channelVoice[MaxVoices] = {};
  float _channelVolume[MaxVoices] = {};
  std::unordered_map<uint64_t, Sound> _sounds;  // by clip serial
};

}  // namespace mb
