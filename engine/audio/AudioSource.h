// A sound source on a scene object: plays one clip at a time; starting another clip on the same
// source stops the one it was playing. Fields are read by scene files as "clip" (a sound name),
// "volume", "loop", "playOnAwake" and "mute".
#pragma once

#include "engine/audio/AudioClipRef.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace mb {

class AudioSystem;

class AudioSource final : public Component {
 public:
  static void Describe(TypeBuilder<AudioSource>& t);  // the scene-file fields

  AudioClipRef clip;
  float volume = 1;          // 0..1, before the master volume
  bool loop = false;         // for Play(); one-shots never loop
  bool playOnAwake = false;  // play `clip` whenever the source becomes enabled and active
  bool mute = false;         // keeps playing, silently

  // Plays `clip` from its start (with `loop`).
  void Play();
  // Plays `oneShot` once at volume × volumeScale, leaving `clip` as it is.
  void PlayOneShot(const AudioClipRef& oneShot, float volumeScale = 1);
  void Stop();
  bool IsPlaying() const;
  // The device voice of the current sound, NoVoice when none was started.
  VoiceId Voice() const { return _voice; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void Begin(const AudioClipRef& sound, float volumeScale, bool looping);
  AudioSystem* System() const;
  float Gain() const;

  VoiceId _voice = NoVoice;
  float _volumeScale = 1;
  float _appliedGain = 0;
  bool _warnedInactive = false;
  mutable bool _warnedNoSystem = false;
  bool _warnedVolume = false;
};

}  // namespace mb
