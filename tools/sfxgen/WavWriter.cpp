// WavWriter: the canonical 44-byte header (RIFF, "fmt " of 16 bytes, data), little-endian.
#include "tools/sfxgen/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>

namespace sfx {

namespace {
// Appends the low byte first by shifting, so the output is little-endian on any host: 0x1234
// becomes 34 12.
void Put16(std::string& b, uint16_t v) {
  b.push_back(static_cast<char>(v & 0xFF));
  b.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v & 0xFFFF));
  Put16(b, static_cast<uint16_t>(v >> 16));
}
}  // namespace

std::string EncodeWav(const Signal& signal) {
  const uint32_t dataBytes = static_cast<uint32_t>(signal.size() * 2);
  std::string b;
  b.reserve(44 + dataBytes);
  b += "RIFF";
  // The RIFF size leaves out its own 8 bytes of tag and length, hence 44 - 8 = 36; one second of
  // sound gives 88200 + 36 = 88236.
  Put32(b, 36 + dataBytes);
  b += "WAVEfmt ";
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, SampleRate);
  Put32(b, SampleRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  b += "data";
  Put32(b, dataBytes);
  for (float x : signal) {
    // Clamping before scaling keeps the value within ±32767, so the cast to 16 bits cannot wrap;
    // 0.5 gives 16383.5, rounded to 16384.
    long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
    Put16(b, static_cast<uint16_t>(static_cast<int16_t>(v)));
  }
  return b;
}

bool WriteWav(const std::string& path, const Signal& signal, std::string& error) {
  const std::string b = EncodeWav(signal);
  std::string temp = path + ".tmp";
  {
    // The enclosing block closes the stream, flushing its buffer, before the rename below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(b.data(), static_cast<std::streamsize>(b.size()))) {
      error = "cannot write " + temp;
      return false;
    }
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + path;
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace sfx
