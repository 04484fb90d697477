// Test helpers: WAV images built byte by byte, and a temporary sounds folder to load them from.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace mbtest {

struct WavSpec {
  uint16_t format = 1;  // PCM
  uint16_t channels = 1;
  uint32_t rate = 22050;
  uint16_t bits = 16;
  std::vector<int16_t> samples;
  bool extensible = false;      // WAVE_FORMAT_EXTENSIBLE with a PCM sub-format
  bool listChunkFirst = false;  // an odd-sized LIST chunk (padded) before "fmt "
  bool dataBeforeFormat = false;
  bool omitData = false;
  size_t truncateBy = 0;  // bytes cut off the end of the file
};

inline void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xFF));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v & 0xFFFF));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
inline void PutTag(std::vector<uint8_t>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}

inline std::vector<uint8_t> MakeWav(const WavSpec& s) {
  std::vector<uint8_t> fmt;
  uint16_t blockAlign = static_cast<uint16_t>(s.channels * s.bits / 8);
  Put16(fmt, s.extensible ? 0xFFFE : s.format);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  Put32(fmt, s.rate * blockAlign);
  Put16(fmt, blockAlign);
  Put16(fmt, s.bits);
  if (s.extensible) {
    Put16(fmt, 22);
    Put16(fmt, s.bits);
    Put32(fmt, 0);
    Put16(fmt, s.format);  // sub-format GUID: its first two bytes are the format tag
    const uint8_t rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    fmt.insert(fmt.end(), rest, rest + 14);
  }
  std::vector<uint8_t> data;
  for (int16_t v : s.samples) Put16(data, static_cast<uint16_t>(v));

  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  auto chunk = [&](const char* tag, const std::vector<uint8_t>& bytes) {
    PutTag(body, tag);
    Put32(body, static_cast<uint32_t>(bytes.size()));
    body.insert(body.end(), bytes.begin(), bytes.end());
    if (bytes.size() & 1) body.push_back(0);
  };
  if (s.listChunkFirst) chunk("LIST", {'I', 'N', 'F', 'O', 'x'});
  if (s.dataBeforeFormat) {
    chunk("data", data);
    chunk("fmt ", fmt);
  } else {
    chunk("fmt ", fmt);
    if (!s.omitData) chunk("data", data);
  }
  std::vector<uint8_t> file;
  PutTag(file, "RIFF");
  Put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  file.resize(file.size() - std::min(s.truncateBy, file.size()));
  return file;
}

// A tone-free clip of `frames` frames at `rate`: a ramp, so every sample is distinct.
inline std::vector<int16_t> Ramp(size_t count) {
  std::vector<int16_t> v(count);
  for (size_t i = 0; i < count; ++i) v[i] = static_cast<int16_t>(static_cast<int>(i * 37 % 20000) - 10000);
  return v;
}

// A fresh folder under the system's temporary directory, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    _path = std::filesystem::temp_directory_path() /
            ("mb_audio_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  std::string Path() const { return _path.string(); }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(_path / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path _path;
};

}  // namespace mbtest
