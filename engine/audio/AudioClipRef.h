// A clip as scene files and game fields name it: either a clip in hand or a name that is loaded
// through the world's AudioSystem cache on first use. Scene files write it as the clip's name
// ("squash" for <assets>/sounds/squash.wav) or null.
#pragma once

#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Serialization.h"

namespace mb {

class AudioSystem;

class AudioClipRef {
 public:
  AudioClipRef() = default;
  AudioClipRef(AudioClipPtr clip);  // NOLINT(google-explicit-constructor): a clip is a ref to itself
  static AudioClipRef Named(std::string name);

  // The clip's name, or the name still to be loaded.
  const std::string& Name() const { return _clip ? _clip->Name() : _name; }
  bool IsSet() const { return _clip || !_name.empty(); }
  explicit operator bool() const { return IsSet(); }

  // The clip; a named one is looked up in `system`'s cache the first time and kept. Null when
  // nothing is set, or only a name is set and there is no system.
  const AudioClipPtr& Resolve(AudioSystem* system) const;

 private:
  std::string _name;
  mutable AudioClipPtr _clip;
};

template <>
struct FieldTraits<AudioClipRef> {
  static bool Read(const JsonView& v, AudioClipRef& out, FieldContext& ctx) {
    if (v.IsNull()) {
      out = AudioClipRef();
      return true;
    }
    if (!v.IsString() || v.AsString().empty()) return ctx.Fail(v.Path(), "expected a sound name");
    out = AudioClipRef::Named(v.AsString());
    return true;
  }
};

}  // namespace mb
