// AudioSource: volume and mute changes made to the fields reach the playing voice at the end of the
// frame (LateUpdate), so game code may simply assign them.
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mb {

// The string keys are the names scene files use, so renaming a member is harmless while renaming a
// key breaks existing scenes.
void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip);
  t.Field("volume", &AudioSource::volume);
  t.Field("loop", &AudioSource::loop);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("mute", &AudioSource::mute);
}

// Looks the service up on each call. The warning flag is mutable so this const method can log just
// once per source.
AudioSystem* AudioSource::System() const {
  AudioSystem* system = GetWorld().Get<AudioSystem>();
  if (!system && !_warnedNoSystem) {
    _warnedNoSystem = true;
    Log::Warning("[Audio] No AudioSystem in this world; " + GetGameObject().Path() + " stays silent");
  }
  return system;
}

// The finite check comes before the clamp because std::clamp would let a NaN through. A volume of
// 0.5 with a scale of 3 gives 1.5, clamped to 1.
float AudioSource::Gain() const {
  if (mute) return 0;
  float v = volume * _volumeScale;
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Shared path of Play and PlayOneShot. The old sound is stopped before the active check, so a
// refused start still ends whatever was playing.
void AudioSource::Begin(const AudioClipRef& sound, float volumeScale, bool looping) {
  AudioSystem* system = System();
  if (!system) return;
  Stop();
  if (!IsActiveAndEnabled()) {
    if (!_warnedInactive) {
      _warnedInactive = true;
      Log::Warning("[Audio] Cannot play on a disabled or inactive source: " + GetGameObject().Path());
    }
    return;
  }
  if (!std::isfinite(volume) && !_warnedVolume) {
    _warnedVolume = true;
    Log::Warning("[Audio] Volume of " + GetGameObject().Path() + " is not a number; playing silently");
  }
  // Must be stored before Gain(), which reads it, and stays in force for LateUpdate while this
  // sound plays.
  _volumeScale = volumeScale;
  _appliedGain = Gain();
  // May return NoVoice, after which Stop and LateUpdate have nothing to do.
  _voice = system->Device().Play(sound.Resolve(system), _appliedGain, looping);
}

void AudioSource::Play() { Begin(clip, 1, loop); }

void AudioSource::PlayOneShot(const AudioClipRef& oneShot, float volumeScale) { Begin(oneShot, volumeScale, false); }

void AudioSource::Stop() {
  if (_voice == NoVoice) return;
  // Asks the world directly instead of System(), so stopping after the audio system is gone logs
  // no warning and merely forgets the voice.
  if (AudioSystem* system = GetWorld().Get<AudioSystem>()) system->Device().Stop(_voice);
  _voice = NoVoice;
}

bool AudioSource::IsPlaying() const {
  if (_voice == NoVoice) return false;
  AudioSystem* system = GetWorld().Get<AudioSystem>();
  return system && system->Device().IsPlaying(_voice);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::LateUpdate() {
  if (_voice == NoVoice) return;
  float gain = Gain();
  // Skips the device call while nothing changed. Muting turns the gain to 0 but keeps the voice
  // running, so unmuting restores the sound at its current position.
  if (gain == _appliedGain) return;
  if (AudioSystem* system = GetWorld().Get<AudioSystem>()) system->Device().SetVolume(_voice, gain);
  _appliedGain = gain;
}

}  // namespace mb
