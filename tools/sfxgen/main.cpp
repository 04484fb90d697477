// sfxgen: renders the game's sound effects into a folder at build time.
//   sfxgen <output folder> [--report]
// --report prints each sound's length, peak and RMS level, zero crossings per second (a rough
// brightness) and its first and last samples, for tuning by numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/sfxgen/SoundBank.h"
#include "tools/sfxgen/WavWriter.h"

namespace {

void Report(const char* name, const sfx::Signal& s) {
  double peak = 0, sum = 0;
  size_t crossings = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    peak = std::max(peak, static_cast<double>(std::fabs(s[i])));
    sum += static_cast<double>(s[i]) * s[i];
    if (i > 0 && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  double seconds = sfx::Seconds(s);
  double rms = s.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.size()));
  std::printf("%-8s %6.3f s  peak %6.2f dBFS  rms %6.2f dBFS  %6.0f zc/s  edges %+.5f %+.5f\n", name, seconds,
              20 * std::log10(std::max(peak, 1e-9)), 20 * std::log10(std::max(rms, 1e-9)),
              seconds > 0 ? static_cast<double>(crossings) / seconds : 0.0, s.empty() ? 0.0 : s.front(),
              s.empty() ? 0.0 : s.back());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr, "usage: sfxgen <output folder> [--report]\n");
    return argc < 2 ? 2 : 0;
  }
  std::string folder = argv[1];
  bool report = argc > 2 && std::strcmp(argv[2], "--report") == 0;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "sfxgen: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  for (const sfx::Recipe& r : sfx::SoundBank()) {
    sfx::Signal s = r.render();
    std::string error;
    if (!sfx::WriteWav(folder + "/" + r.name + ".wav", s, error)) {
      std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
      return 1;
    }
    if (report) Report(r.name, s);
  }
  return 0;
}
