// RecordingAudioDevice: voices are timed on a device clock that follows the world's unscaled time
// and stands still while paused, as a real mixer's output does.
#include "engine/audio/RecordingAudioDevice.h"

namespace mb {

RecordingAudioDevice::RecordingAudioDevice() { _history.reserve(256); }

// Finds a slot, stamps it with a fresh id and logs the start. Overwriting the id is what makes the
// previous holder's id stale.
VoiceId RecordingAudioDevice::Play(const AudioClipPtr& clip, float volume, bool loop) {
  if (!clip || clip->Empty()) return NoVoice;
  Voice* slot = nullptr;
  // A voice that ran out keeps its id in the slot, so free slots are recognised by Live() and not
  // by the id alone.
  for (Voice& v : _voices)
    if (!Live(v)) {
      slot = &v;
      break;
    }
  if (!slot) {  // every voice busy: take the one started first (ids grow with time)
    slot = &_voices[0];
    for (Voice& v : _voices)
      if (v.id < slot->id) slot = &v;
  }
  slot->id = _nextId++;
  // With the clock at 2.0 and a clip of 1.5 seconds, the voice is live until the clock reaches
  // 3.5. Looping voices ignore this value.
  slot->end = _clock + clip->Duration();
  slot->loop = loop;
  slot->volume = volume;
  _history.push_back({clip->Name(), _frame, volume, _master, loop, slot->id});
  return slot->id;
}

const RecordingAudioDevice::Voice* RecordingAudioDevice::Find(VoiceId voice) const {
  if (voice == NoVoice) return nullptr;
  // An id sits in at most one slot, so the first match settles the answer, and an ended sound
  // counts as not found.
  for (const Voice& v : _voices)
    if (v.id == voice) return Live(v) ? &v : nullptr;
  return nullptr;
}

RecordingAudioDevice::Voice* RecordingAudioDevice::Find(VoiceId voice) {
  return const_cast<Voice*>(static_cast<const RecordingAudioDevice*>(this)->Find(voice));
}

void RecordingAudioDevice::Stop(VoiceId voice) {
  // Clearing the id frees the slot at once, while the history entry stays.
  if (Voice* v = Find(voice)) v->id = NoVoice;
}

void RecordingAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (Voice* v = Find(voice)) v->volume = volume;
}

bool RecordingAudioDevice::IsPlaying(VoiceId voice) const { return Find(voice) != nullptr; }

float RecordingAudioDevice::VolumeOf(VoiceId voice) const {
  const Voice* v = Find(voice);
  return v ? v->volume : 0.0f;
}

size_t RecordingAudioDevice::PlayingCount() const {
  size_t n = 0;
  for (const Voice& v : _voices) n += Live(v) ? 1 : 0;
  return n;
}

void RecordingAudioDevice::SetPaused(bool paused) { _paused = paused; }

// World time is remembered even while paused, so the paused stretch is not added on resume. Going
// from 10 to 12 while paused and then to 12.1 moves the clock by 0.1. Time that runs backwards
// adds nothing.
void RecordingAudioDevice::Tick(uint64_t frame, double seconds) {
  if (!_paused && seconds > _seconds) _clock += seconds - _seconds;
  _seconds = seconds;
  _frame = frame;
}

std::vector<std::string> RecordingAudioDevice::ClipNames() const {
  std::vector<std::string> names;
  names.reserve(_history.size());
  for (const Played& p : _history) names.push_back(p.clip);
  return names;
}

}  // namespace mb
