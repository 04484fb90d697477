// The browser's audio device over Web Audio: one AudioContext, a master gain, each clip uploaded once
// as an AudioBuffer and each voice a buffer source through its own gain. Browsers start the context
// suspended until the page is touched: it resumes on the first pointer or key event. Fails soft:
// without Web Audio every call is a silent no-op.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "engine/audio/AudioDevice.h"

namespace mb {

class WebAudioDevice final : public AudioDevice {
 public:
  WebAudioDevice();
  ~WebAudioDevice() override;
  WebAudioDevice(const WebAudioDevice&) = delete;
  WebAudioDevice& operator=(const WebAudioDevice&) = delete;

  bool IsOpen() const { return _open; }

  VoiceId Play(const AudioClipPtr& clip, float volume, bool loop) override;
  void Stop(VoiceId voice) override;
  void SetVolume(VoiceId voice, float volume) override;
  bool IsPlaying(VoiceId voice) const override;
  void SetMasterVolume(float volume) override;
  float MasterVolume() const override { return _master; }
  void SetPaused(bool paused) override;

 private:
  bool _open = false;
  float _master = 1;
  VoiceId _nextVoice = 1;
  std::unordered_set<uint64_t> _uploaded;  // clip serials the page holds a buffer for
};

}  // namespace mb
