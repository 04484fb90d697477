// The headless audio device: plays nothing, records every sound started (clip, frame, volume) and
// follows each voice's length on the world's unscaled clock, so tests can read what played and
// whether it is still playing.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace mb {

class RecordingAudioDevice final : public AudioDevice {
 public:
  struct Played {
    std::string clip;  // the clip's name
    uint64_t frame;    // world frame in which it started
    float volume;      // the voice's own gain when it started
    float master;      // the master volume then
    bool loop;
    VoiceId voice;
  };

  // The voice count of a typical mixer; a sound started when all are busy takes the oldest.
  static constexpr size_t VoiceCount = 16;

  RecordingAudioDevice();

  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetMasterVolume(float volume) override { _master = volume; }
  float MasterVolume() const override { return _master; }
  void SetPaused(bool paused) override;
  void Tick(uint64_t frame, double seconds) override;

  // Every sound started, in order.
  const std::vector<Played>& History() const { return _history; }
  void ClearHistory() { _history.clear(); }
  // Names of the clips started, in order (a convenience for assertions).
  std::vector<std::string> ClipNames() const;
  size_t PlayingCount() const;
  // The current gain of a voice that is playing; 0 otherwise.
  float VolumeOf(VoiceId voice) const;
  bool Paused() const { return _paused; }

 private:
  struct Voice {
    VoiceId id = NoVoice;
    double end = 0;  // on the device clock; a looping voice never ends
    bool loop = false;
    float volume = 0;
  };
  const Voice* Find(VoiceId voice) const;
  Voice* Find(VoiceId voice);
  bool Live(const Voice& v) const { return v.id != NoVoice && (v.loop || _clock < v.end); }

  std::vector<Played> _history;
  Voice _voices[VoiceCount];
  VoiceId _nextId = 1;
  float _master = 1;
  uint64_t _frame = 0;
  double _seconds = 0;  // last world time seen
  double _clock = 0;    // device time: stands still while paused
  bool _paused = false;
};

}  // namespace mb
