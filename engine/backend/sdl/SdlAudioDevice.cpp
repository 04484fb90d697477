// SdlAudioDevice: voice ids carry their channel in the low six bits and a running serial above,
// so an id outlives its sound harmlessly once the channel is reused.
#include "engine/backend/sdl/SdlAudioDevice.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
// Mix_MasterVolume exists from SDL_mixer 2.6.0. With older headers the master gain is multiplied
// into each channel's volume instead.
#define MB_MIX_MASTER_VOLUME 1
#else
#define MB_MIX_MASTER_VOLUME 0
#endif

namespace mb {

namespace {
constexpr int ChannelBits = 6;
constexpr VoiceId ChannelMask = (1u << ChannelBits) - 1;
// Each channel index must fit in the low bits of an id, so raising MaxVoices needs more
// ChannelBits.
static_assert(SdlAudioDevice::MaxVoices == 1 << ChannelBits);

// Adding 0.5 rounds to the nearest mixer step: 0.35 of 128 is 44.8, which becomes 45.
int MixLevel(float volume) { return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

SdlAudioDevice::SdlAudioDevice(const Options& options) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("[Audio] No audio output (") + SDL_GetError() + "); sound is off");
    return;
  }
  if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, options.channels, options.bufferFrames) != 0) {
    Log::Warning(std::string("[Audio] No audio output (") + Mix_GetError() + "); sound is off");
    // Undone here because the destructor returns early for a device that did not open.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // Reads back what the mixer really opened, since sounds are converted to this format and not to
  // the requested one.
  Mix_QuerySpec(&_frequency, &_format, &_channels);
  _voices = Mix_AllocateChannels(std::clamp(options.voices, 1, MaxVoices));
  for (int ch = 0; ch < _voices; ++ch) _channelVolume[ch] = 1;
  _open = true;
}

SdlAudioDevice::~SdlAudioDevice() {
  if (!_open) return;
  // Playback must end before the chunks and their sample buffers are freed, and the chunks must go
  // before the mixer closes.
  Mix_HaltChannel(-1);
  for (auto& [serial, sound] : _sounds) Mix_FreeChunk(sound.chunk);
  _sounds.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Converts a clip on first use and caches the result by serial. Null means it cannot be played; a
// cached failure returns null again without another log line.
const SdlAudioDevice::Sound* SdlAudioDevice::SoundFor(const AudioClip& clip) {
  auto it = _sounds.find(clip.Serial());
  if (it != _sounds.end()) return it->second.chunk ? &it->second : nullptr;
  Sound& sound = _sounds[clip.Serial()];  // a failed conversion is remembered as a null chunk
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.Channels()), clip.SampleRate(), _format,
                        static_cast<Uint8>(_channels), _frequency) < 0) {
    Log::Error("[Audio] Cannot convert sound " + clip.Name() + " to the output format: " + SDL_GetError());
    return nullptr;
  }
  size_t bytes = clip.Samples().size() * sizeof(int16_t);
  cvt.len = static_cast<int>(bytes);
  // SDL converts in place and the data may grow on the way, so the buffer is sized by len_mult:
  // 1000 source bytes with a factor of 4 need 4000.
  sound.pcm.resize(bytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
  std::memcpy(sound.pcm.data(), clip.Samples().data(), bytes);
  cvt.buf = sound.pcm.data();
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    Log::Error("[Audio] Cannot convert sound " + clip.Name() + " to the output format: " + SDL_GetError());
    sound.pcm.clear();
    return nullptr;
  }
  sound.pcm.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes);
  // The chunk points into pcm without copying, so that buffer must stay unchanged and in place as
  // long as the chunk exists.
  sound.chunk = Mix_QuickLoad_RAW(sound.pcm.data(), static_cast<Uint32>(sound.pcm.size()));
  if (!sound.chunk) Log::Error("[Audio] Cannot make a mixer chunk for " + clip.Name() + ": " + Mix_GetError());
  return sound.chunk ? &sound : nullptr;
}

int SdlAudioDevice::ChannelOf(VoiceId voice) const {
  if (!_open || voice == NoVoice) return -1;
  int ch = static_cast<int>(voice & ChannelMask);
  // The full id is compared, not just the channel. Serial 5 on channel 3 gives 5 * 64 + 3 = 323,
  // which stops matching once another sound takes channel 3.
  return ch < _voices && _channelVoice[ch] == voice ? ch : -1;
}

void SdlAudioDevice::ApplyVolume(int channel) {
#if MB_MIX_MASTER_VOLUME
  Mix_Volume(channel, MixLevel(_channelVolume[channel]));
#else
  Mix_Volume(channel, MixLevel(_channelVolume[channel] * _master));
#endif
}

VoiceId SdlAudioDevice::Play(const AudioClipPtr& clip, float volume, bool loop) {
  if (!_open || !clip || clip->Empty()) return NoVoice;
  const Sound* sound = SoundFor(*clip);
  if (!sound) return NoVoice;
  int channel = -1;
  for (int ch = 0; ch < _voices && channel < 0; ++ch)
    if (!Mix_Playing(ch)) channel = ch;
  // With no idle channel, the one that has played longest is taken.
  if (channel < 0) channel = Mix_GroupOldest(-1);
  if (channel < 0) channel = 0;
  // Halting first keeps the outgoing sound from jumping to the new volume, and setting the volume
  // before playing gives the new sound its gain from the first sample.
  Mix_HaltChannel(channel);
  _channelVolume[channel] = volume;
  ApplyVolume(channel);
  // The mixer's loop count is the number of repeats: -1 repeats without end, 0 plays once.
  if (Mix_PlayChannel(channel, sound->chunk, loop ? -1 : 0) < 0) {
    _channelVoice[channel] = NoVoice;
    return NoVoice;
  }
  VoiceId id = (_nextSerial++ << ChannelBits) | static_cast<VoiceId>(channel);
  // Keeps the serial within the 26 bits left above the channel. Restarting at 1 matters because
  // serial 0 on channel 0 would equal NoVoice.
  if (_nextSerial >= (1u << (32 - ChannelBits))) _nextSerial = 1;  // wraps after ~67 million sounds
  _channelVoice[channel] = id;
  return id;
}

void SdlAudioDevice::Stop(VoiceId voice) {
  int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  _channelVoice[ch] = NoVoice;
}

void SdlAudioDevice::SetVolume(VoiceId voice, float volume) {
  int ch = ChannelOf(voice);
  if (ch < 0) return;
  _channelVolume[ch] = volume;
  ApplyVolume(ch);
}

bool SdlAudioDevice::IsPlaying(VoiceId voice) const {
  int ch = ChannelOf(voice);
  // The id stays on the channel after a sound ends by itself, so the mixer must be asked as well.
  return ch >= 0 && Mix_Playing(ch) != 0;
}

void SdlAudioDevice::SetMasterVolume(float volume) {
  // Stored even when the device is closed. Without a mixer-wide master volume, every channel has
  // to be recomputed from its own gain.
  _master = std::clamp(volume, 0.0f, 1.0f);
  if (!_open) return;
#if MB_MIX_MASTER_VOLUME
  Mix_MasterVolume(MixLevel(_master));
#else
  for (int ch = 0; ch < _voices; ++ch) ApplyVolume(ch);
#endif
}

void SdlAudioDevice::SetPaused(bool paused) {
  if (!_open) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

}  // namespace mb
