// The sounds the build renders: present, distinct, short, loud enough but below full scale, centred
// on zero and starting and ending at silence so they never click; the success popup's star dings
// climb in pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace {

mb::AudioClipPtr LoadBuilt(const std::string& name) {
  return mb::AudioClip::LoadWav(std::string(MB_BUILD_DIR "/assets/sounds/") + name + ".wav", name);
}

// The strongest frequency of the clip's first `seconds`, searched in sixteenth-semitone steps from
// 100 Hz to 5 kHz (Goertzel power at each step over a Hann window).
double DominantHz(const std::vector<int16_t>& s, int sampleRate, double seconds) {
  const size_t n = std::min(s.size(), static_cast<size_t>(seconds * sampleRate));
  constexpr double kPi = 3.14159265358979323846;
  double best = 0, bestPower = -1;
  for (double hz = 100; hz < 5000; hz *= std::pow(2.0, 1.0 / 192)) {
    const double coeff = 2 * std::cos(2 * kPi * hz / sampleRate);
    double q1 = 0, q2 = 0;
    for (size_t i = 0; i < n; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n));
      const double q0 = coeff * q1 - q2 + w * s[i];
      q2 = q1;
      q1 = q0;
    }
    const double power = q1 * q1 + q2 * q2 - coeff * q1 * q2;
    if (power > bestPower) {
      bestPower = power;
      best = hz;
    }
  }
  return best;
}

}  // namespace

TEST(GeneratedSounds, EverySoundIsAShortCleanMonoClipNearMinusThreeDecibels) {
  const char* names[] = {"squash", "jump", "spin",  "land",  "bigger", "smaller", "crash",
                         "coin",   "key",  "ding1", "ding2", "ding3",  "success"};
  std::vector<std::vector<int16_t>> seen;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    mb::AudioClipPtr clip = LoadBuilt(name);
    ASSERT_FALSE(clip->Empty());
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), 44100);
    if (std::string(name) == "success") {
      // A jingle, not a tune: over before the popup's stars have finished.
      EXPECT_GE(clip->Duration(), 1.0);
      EXPECT_LE(clip->Duration(), 1.6);
    } else {
      EXPECT_LE(clip->Duration(), 1.0);
      EXPECT_GE(clip->Duration(), 0.1);
    }

    const std::vector<int16_t>& s = clip->Samples();
    int peak = 0;
    double energy = 0, sum = 0;
    for (int16_t v : s) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      energy += static_cast<double>(v) * v;
      sum += v;
    }
    // An offset would thump on every start and stop of the clip on a real speaker.
    EXPECT_LT(std::fabs(sum / static_cast<double>(s.size())), 33.0) << "DC offset";
    double peakDb = 20 * std::log10(peak / 32768.0);
    double rmsDb = 20 * std::log10(std::sqrt(energy / static_cast<double>(s.size())) / 32768.0);
    EXPECT_LT(peakDb, -2.0);
    EXPECT_GT(peakDb, -4.0);
    EXPECT_GT(rmsDb, -30.0);  // not silent, not a lone spike
    // A click is a jump from or to silence: the first and last milliseconds stay tiny.
    for (size_t i = 0; i < 44; ++i) {
      EXPECT_LT(std::abs(s[i]), 330 * static_cast<int>(i + 1)) << "sample " << i;
      EXPECT_LT(std::abs(s[s.size() - 1 - i]), 330 * static_cast<int>(i + 1)) << "sample from the end " << i;
    }
    EXPECT_LT(std::abs(s.front()), 33);
    EXPECT_LT(std::abs(s.back()), 33);
    for (const auto& other : seen) EXPECT_NE(other, s);
    seen.push_back(s);
  }
}

TEST(GeneratedSounds, TheStarDingsClimbAtLeastASemitoneEach) {
  double previous = 0;
  for (const char* name : {"ding1", "ding2", "ding3"}) {
    SCOPED_TRACE(name);
    mb::AudioClipPtr clip = LoadBuilt(name);
    ASSERT_FALSE(clip->Empty());
    const double hz = DominantHz(clip->Samples(), clip->SampleRate(), 0.25);
    EXPECT_GT(hz, previous * std::pow(2.0, 1.0 / 12)) << hz << " Hz after " << previous << " Hz";
    previous = hz;
  }
}
