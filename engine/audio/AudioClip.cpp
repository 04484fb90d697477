// WAV reading for AudioClip: RIFF chunks walked in order, unknown chunks skipped, strict about sizes
// so a truncated download reads as a bad file rather than as noise.
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include "engine/core/Log.h"

namespace mb {

namespace {

// Starts at 1 and is taken by each constructed clip, empty ones included. Relaxed order is enough
// because only the uniqueness of the number matters.
std::atomic<uint64_t> nextSerial{1};

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Little-endian, read byte by byte so alignment and host byte order don't matter: 44 AC 00 00
// gives 0xAC44, or 44100. The casts keep a high top byte from being shifted into an int's sign
// bit.
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) {
  return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

constexpr uint16_t FormatPcm = 1;
constexpr uint16_t FormatExtensible = 0xFFFE;

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : _name(std::move(name)),
      _sampleRate(sampleRate),
      _channels(channels),
      _samples(std::move(samples)),
      _serial(nextSerial.fetch_add(1, std::memory_order_relaxed)) {
  // Drops a trailing partial frame, so 5 stereo samples become 4. The guard avoids a modulo by
  // zero for empty clips.
  if (_channels > 0) _samples.resize(_samples.size() - _samples.size() % static_cast<size_t>(_channels));
}

// Returns at the first data chunk, so a format chunk must come before it. On failure `out` is left
// untouched; on success it takes over the new clip, serial included.
bool AudioClip::ParseWav(const uint8_t* data, size_t size, std::string name, AudioClip& out, std::string& error) {
  if (size < 12 || !Tag(data, "RIFF") || !Tag(data + 8, "WAVE")) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  bool haveFormat = false;
  uint16_t channels = 0, bits = 0, blockAlign = 0;
  uint32_t rate = 0;
  size_t pos = 12;
  while (pos + 8 <= size) {
    const uint8_t* chunk = data + pos;
    size_t chunkSize = U32(chunk + 4);
    size_t body = pos + 8;
    bool isData = Tag(chunk, "data");
    // The loop condition guarantees body <= size, so this subtraction cannot wrap, whereas adding
    // a huge chunkSize to body could on a 32-bit size_t.
    if (chunkSize > size - body) {
      error = isData ? "truncated: the data chunk runs past the end of the file" : "truncated chunk";
      return false;
    }
    if (Tag(chunk, "fmt ")) {
      // The fields read below end at byte 16; extra bytes are allowed.
      if (chunkSize < 16) {
        error = "format chunk too short";
        return false;
      }
      const uint8_t* f = data + body;
      uint16_t format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == FormatExtensible && chunkSize >= 40) format = U16(f + 24);  // sub-format GUID's first two bytes
      if (format != FormatPcm) {
        error = "unsupported encoding " + std::to_string(format) + " (only PCM)";
        return false;
      }
      if (bits != 16) {
        error = "unsupported sample size " + std::to_string(bits) + " bits (only 16)";
        return false;
      }
      if (channels != 1 && channels != 2) {
        error = "unsupported channel count " + std::to_string(channels) + " (mono or stereo only)";
        return false;
      }
      if (rate < 8000 || rate > 192000) {
        error = "unsupported sample rate " + std::to_string(rate);
        return false;
      }
      // Two bytes per sample: 2 for mono, 4 for stereo. The copy below relies on frames having no
      // padding.
      if (blockAlign != channels * 2) {
        error = "inconsistent block alignment";
        return false;
      }
      haveFormat = true;
    } else if (isData) {
      if (!haveFormat) {
        error = "data chunk before the format chunk";
        return false;
      }
      // An odd last byte is ignored. With 7 bytes of stereo, count is 3 and 3 / 2 leaves one whole
      // frame, so it is accepted and the constructor trims the third sample.
      size_t count = chunkSize / 2;
      if (count / channels == 0) {
        error = "no samples";
        return false;
      }
      std::vector<int16_t> samples(count);
      const uint8_t* s = data + body;
      for (size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(U16(s + 2 * i));
      out = AudioClip(std::move(name), static_cast<int>(rate), channels, std::move(samples));
      return true;
    }
    // A 5-byte body at 20 puts the next chunk at 26. If the final pad byte is absent, pos lands
    // past the end and the loop simply stops.
    pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
  }
  error = haveFormat ? "no data chunk" : "no format chunk";
  return false;
}

AudioClipPtr AudioClip::LoadWav(const std::string& path, std::string name) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("[Audio] Unable to open sound file " + path);
    return std::make_shared<const AudioClip>(std::move(name), 0, 0, std::vector<int16_t>{});
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto clip = std::make_shared<AudioClip>();
  std::string error;
  // The name is copied here, not moved, because the failure branch still needs it for the empty
  // clip.
  if (!ParseWav(bytes.data(), bytes.size(), name, *clip, error)) {
    Log::Error("[Audio] Bad sound file " + path + ": " + error);
    return std::make_shared<const AudioClip>(std::move(name), 0, 0, std::vector<int16_t>{});
  }
  return clip;
}

}  // namespace mb
