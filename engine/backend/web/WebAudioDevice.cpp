/*
 * Plays clips through Web Audio, with the C++ methods guarding and clamping their arguments and
 * small JavaScript functions doing the work on the page. The constructor opens the page state, and
 * its result in _open gates the other methods that call into the page. Play uploads a clip on
 * first use, then starts a voice under a fresh id; Stop, SetVolume and IsPlaying pass that id back
 * to find the voice. Each voice runs source, own gain, master gain, output, so voice and master
 * volumes multiply.
 */
#include "engine/backend/web/WebAudioDevice.h"

#include <emscripten/emscripten.h>

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace mb {

namespace {
// The page side: Module.mbAudio holds the context, the master gain, the buffers by clip serial
// (as a string: serials are 64-bit) and the live voices by id.
// clang-format off
EM_JS(int, mbAudioOpen, (), {
  var Ctx = (typeof AudioContext !== "undefined") ? AudioContext
          : (typeof webkitAudioContext !== "undefined") ? webkitAudioContext : null;
  if (!Ctx) return 0;
  try {
    var ctx = new Ctx();
    var master = ctx.createGain();
    master.connect(ctx.destination);
    var a = {ctx : ctx, master : master, buffers : new Map(), voices : new Map(), paused : false};
    Module.mbAudio = a;
    // Browsers keep a new context suspended until the page is touched or a key is pressed.
    var resume = function() {
      // The paused test keeps a tap or key press from restarting sound that SetPaused has
      // silenced.
      if (!a.paused && a.ctx.state === "suspended") a.ctx.resume();
    };
    ["pointerdown", "touchend", "mousedown", "keydown"].forEach(function(name) {
      window.addEventListener(name, resume, {capture : true, passive : true});
    });
    return 1;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, mbAudioClose, (), {
  var a = Module.mbAudio;
  if (!a) return;
  a.voices.forEach(function(v) { try { v.source.stop(); } catch (e) {} });
  a.voices.clear();
  try { a.ctx.close(); } catch (e) {}
  Module.mbAudio = null;
});
EM_JS(int, mbAudioUpload, (const char* key, const short* samples, int frames, int channels, int rate), {
  var a = Module.mbAudio;
  if (!a) return 0;
  try {
    var buffer = a.ctx.createBuffer(channels, frames, rate);
    // HEAP16 is indexed in 16-bit units, so the byte address is halved: address 1000 becomes index
    // 500.
    var base = samples >> 1;
    for (var c = 0; c < channels; ++c) {
      var out = buffer.getChannelData(c);
      // Interleaved samples are split per channel and scaled to -1..1: in stereo, frame 2 of
      // channel 1 is read at base + 5, and -16384 becomes -0.5.
      for (var i = 0; i < frames; ++i) out[i] = HEAP16[base + i * channels + c] / 32768;
    }
    a.buffers.set(UTF8ToString(key), buffer);
    return 1;
  } catch (e) {
    return 0;
  }
});
EM_JS(int, mbAudioPlay, (const char* key, int voice, float volume, int loop), {
  var a = Module.mbAudio;
  if (!a) return 0;
  var buffer = a.buffers.get(UTF8ToString(key));
  if (!buffer) return 0;
  try {
    var source = a.ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = loop != 0;
    var gain = a.ctx.createGain();
    gain.gain.value = volume;
    source.connect(gain);
    gain.connect(a.master);
    // Runs when a clip plays out or is stopped; dropping the entry is what makes mbAudioIsPlaying
    // report 0. A looping source does not end by itself, so its entry stays until it is stopped.
    source.onended = function() { a.voices.delete(voice); };
    a.voices.set(voice, {source : source, gain : gain});
    source.start();
    return 1;
  } catch (e) {
    return 0;
  }
});
// The entry goes first, so the voice counts as finished at once instead of when the browser later
// delivers onended. An unknown or already ended id is ignored.
EM_JS(void, mbAudioStop, (int voice), {
  var a = Module.mbAudio;
  var v = a && a.voices.get(voice);
  if (!v) return;
  a.voices.delete(voice);
  try { v.source.stop(); } catch (e) {}
});
EM_JS(void, mbAudioSetVolume, (int voice, float volume), {
  var a = Module.mbAudio;
  var v = a && a.voices.get(voice);
  if (v) v.gain.gain.value = volume;
});
EM_JS(int, mbAudioIsPlaying, (int voice), {
  var a = Module.mbAudio;
  return (a && a.voices.has(voice)) ? 1 : 0;
});
EM_JS(void, mbAudioSetMaster, (float volume), {
  var a = Module.mbAudio;
  if (a) a.master.gain.value = volume;
});
EM_JS(void, mbAudioSetPaused, (int paused), {
  var a = Module.mbAudio;
  if (!a) return;
  a.paused = paused != 0;
  try {
    if (a.paused) a.ctx.suspend(); else a.ctx.resume();
  } catch (e) {
  }
});
// clang-format on
}  // namespace

WebAudioDevice::WebAudioDevice() {
  _open = mbAudioOpen() != 0;
  if (!_open) Log::Warning("[Web] No Web Audio in this browser; the game stays silent");
}

WebAudioDevice::~WebAudioDevice() {
  if (_open) mbAudioClose();
}

VoiceId WebAudioDevice::Play(const AudioClipPtr& clip, float volume, bool loop) {
  if (!_open || !clip || clip->Empty()) return NoVoice;
  const std::string key = std::to_string(clip->Serial());
  // The serial is recorded only after a successful upload, so a clip that failed is tried again at
  // its next Play.
  if (!_uploaded.count(clip->Serial())) {
    if (!mbAudioUpload(key.c_str(), clip->Samples().data(), static_cast<int>(clip->Frames()), clip->Channels(),
                       clip->SampleRate())) {
      Log::Warning("[Web] Sound \"" + clip->Name() + "\" could not be made into an audio buffer");
      return NoVoice;
    }
    _uploaded.insert(clip->Serial());
  }
  const VoiceId voice = _nextVoice++;
  // After id 2147483647 the count restarts at 1, which keeps ids positive once cast to int.
  if (_nextVoice > 0x7fffffff) _nextVoice = 1;  // ids travel to the page as int
  if (!mbAudioPlay(key.c_str(), static_cast<int>(voice), std::clamp(volume, 0.0f, 1.0f), loop ? 1 : 0)) return NoVoice;
  return voice;
}

void WebAudioDevice::Stop(VoiceId voice) {
  if (_open && voice != NoVoice) mbAudioStop(static_cast<int>(voice));
}

void WebAudioDevice::SetVolume(VoiceId voice, float volume) {
  if (_open && voice != NoVoice) mbAudioSetVolume(static_cast<int>(voice), std::clamp(volume, 0.0f, 1.0f));
}

bool WebAudioDevice::IsPlaying(VoiceId voice) const {
  return _open && voice != NoVoice && mbAudioIsPlaying(static_cast<int>(voice)) != 0;
}

void WebAudioDevice::SetMasterVolume(float volume) {
  // Stored even without an open device, so MasterVolume still returns the last value set, clamped:
  // 1.5 reads back as 1.
  _master = std::clamp(volume, 0.0f, 1.0f);
  if (_open) mbAudioSetMaster(_master);
}

void WebAudioDevice::SetPaused(bool paused) {
  if (_open) mbAudioSetPaused(paused ? 1 : 0);
}

}  // namespace mb
