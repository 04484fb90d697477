// AudioClipRef: lazy resolution of named clips through the audio cache.
#include "engine/audio/AudioClipRef.h"

#include "engine/audio/AudioSystem.h"

namespace mb {

AudioClipRef::AudioClipRef(AudioClipPtr clip) : _clip(std::move(clip)) {}

AudioClipRef AudioClipRef::Named(std::string name) {
  AudioClipRef r;
  r._name = std::move(name);
  return r;
}

const AudioClipPtr& AudioClipRef::Resolve(AudioSystem* system) const {
  if (!_clip && !_name.empty() && system) _clip = system->Clip(_name);
  return _clip;
}

}  // namespace mb
