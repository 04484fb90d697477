// A sound's PCM samples in memory: 16-bit signed, interleaved, mono or stereo, at the file's rate.
// Clips are immutable once made and shared as AudioClipPtr between sources, the cache and devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mb {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  // An empty clip (no samples); it plays as silence everywhere.
  AudioClip() : AudioClip({}, 0, 0, {}) {}
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

  // Reads a WAV file of 16-bit PCM, mono or stereo, 8 to 192 kHz. Never null: a missing or bad file
  // gives one log line naming the file and an empty clip with the given name.
  static AudioClipPtr LoadWav(const std::string& path, std::string name);
  // Parses a WAV image held in memory into `out`; false and a reason in `error` when it is not a
  // well-formed 16-bit PCM mono or stereo file.
  static bool ParseWav(const uint8_t* data, size_t size, std::string name, AudioClip& out, std::string& error);

  const std::string& Name() const { return _name; }
  int SampleRate() const { return _sampleRate; }
  int Channels() const { return _channels; }
  // Interleaved samples; Frames() * Channels() of them.
  const std::vector<int16_t>& Samples() const { return _samples; }
  size_t Frames() const { return _channels > 0 ? _samples.size() / static_cast<size_t>(_channels) : 0; }
  double Duration() const { return _sampleRate > 0 ? static_cast<double>(Frames()) / _sampleRate : 0.0; }
  bool Empty() const { return Frames() == 0 || _sampleRate <= 0; }
  // Unique for the life of the process, so devices can cache converted copies without keeping
  // pointers to clips.
  uint64_t Serial() const { return _serial; }

 private:
  std::string _name;
  int _sampleRate = 0;
  int _channels = 0;
  std::vector<int16_t> _samples;
  uint64_t _serial = 0;
};

}  // namespace mb
