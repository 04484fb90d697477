// The sounds the build renders: present, distinct, short, loud enough but below full scale, and
// starting and ending at silence so they never click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/AudioClip.h"

TEST(GeneratedSounds, EverySoundIsAShortCleanMonoClipNearMinusThreeDecibels) {
  const char* names[] = {"squash", "jump", "spin",  "land",  "bigger", "smaller", "crash",
                         "coin",   "key",  "ding1", "ding2", "ding3",  "success"};
  std::vector<std::vector<int16_t>> seen;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    mb::AudioClipPtr clip = mb::AudioClip::LoadWav(std::string(MB_BUILD_DIR "/assets/sounds/") + name + ".wav", name);
    ASSERT_FALSE(clip->Empty());
    EXPECT_EQ(clip->Channels(), 1);
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_LE(clip->Duration(), std::string(name) == "success" ? 2.5 : 1.0);
    EXPECT_GE(clip->Duration(), 0.1);

    const std::vector<int16_t>& s = clip->Samples();
    int peak = 0;
    double energy = 0;
    for (int16_t v : s) {
      peak = std::max(peak, std::abs(static_cast<int>(v)));
      energy += static_cast<double>(v) * v;
    }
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
