// WAV loading: the accepted layouts, and every kind of bad file reads as one log line and an empty clip.
#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/audio/WavFixture.h"

using mbtest::MakeWav;
using mbtest::WavSpec;

namespace {

// Checks WAV parsing from bytes in memory, loading from disk, and the audio system's lookup of
// clips by name. The parsing tests build their files with MakeWav, naming just the fields that
// matter to the case, and pass them through Parse, which calls every clip "t". The loading tests
// write to a temporary folder and capture the log in a MemorySink, so that they can count the
// lines a failure leaves.
bool Parse(const std::vector<uint8_t>& bytes, mb::AudioClip& clip, std::string& error) {
  return mb::AudioClip::ParseWav(bytes.data(), bytes.size(), "t", clip, error);
}

}  // namespace

TEST(AudioClip, ReadsMonoAndStereoPcmAtTheirOwnRates) {
  struct Case {
    const char* what;
    WavSpec spec;
  };
  // 600 samples divide evenly by one and by two channels, so the expected frame counts are exact:
  // 600 for mono and 300 for stereo.
  std::vector<int16_t> samples = mbtest::Ramp(600);
  Case cases[] = {
      {"mono 22.05 kHz", {.channels = 1, .rate = 22050, .samples = samples}},
      {"stereo 48 kHz", {.channels = 2, .rate = 48000, .samples = samples}},
      {"extensible header", {.channels = 2, .rate = 44100, .samples = samples, .extensible = true}},
      {"padded odd chunk before the format", {.channels = 1, .rate = 8000, .samples = samples, .listChunkFirst = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mb::AudioClip clip;
    std::string error;
    ASSERT_TRUE(Parse(MakeWav(c.spec), clip, error)) << error;
    EXPECT_EQ(clip.SampleRate(), static_cast<int>(c.spec.rate));
    EXPECT_EQ(clip.Channels(), c.spec.channels);
    // The vector holds the samples of both channels together, so a stereo clip must return all 600
    // as well.
    EXPECT_EQ(clip.Samples(), samples);
    EXPECT_EQ(clip.Frames(), samples.size() / c.spec.channels);
    // For the 48 kHz stereo case this is 300 / 48000 = 0.00625 s.
    EXPECT_DOUBLE_EQ(clip.Duration(), static_cast<double>(clip.Frames()) / c.spec.rate);
  }
}

TEST(AudioClip, RejectsFilesThatAreNotWellFormedSixteenBitPcm) {
  std::vector<int16_t> samples = mbtest::Ramp(100);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    // Text the error must contain, so a file refused for a different reason than the intended one
    // still fails the test.
    const char* reason;
  };
  std::vector<uint8_t> notRiff = MakeWav({.samples = samples});
  // Spoils the first letter of the "RIFF" signature and leaves the rest of the file well formed.
  notRiff[0] = 'X';
  Case cases[] = {
      {"empty file", {}, "RIFF"},
      {"not RIFF", notRiff, "RIFF"},
      {"truncated data", MakeWav({.samples = samples, .truncateBy = 11}), "truncated"},
      {"8-bit samples", MakeWav({.bits = 8, .samples = samples}), "16"},
      {"float samples", MakeWav({.format = 3, .bits = 16, .samples = samples}), "PCM"},
      {"float in an extensible header", MakeWav({.format = 3, .samples = samples, .extensible = true}), "PCM"},
      {"three channels", MakeWav({.channels = 3, .samples = samples}), "channel"},
      {"rate of zero", MakeWav({.rate = 0, .samples = samples}), "rate"},
      {"no data chunk", MakeWav({.samples = samples, .omitData = true}), "no data"},
      {"data before format", MakeWav({.samples = samples, .dataBeforeFormat = true}), "before"},
      {"no samples", MakeWav({}), "no samples"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mb::AudioClip clip;
    std::string error;
    EXPECT_FALSE(Parse(c.bytes, clip, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(clip.Empty());
  }
}

TEST(AudioClip, ABadOrMissingFileLogsOneLineNamingItAndGivesAnEmptyNamedClip) {
  mbtest::TempFolder folder;
  folder.Write("cut.wav", MakeWav({.samples = mbtest::Ramp(100), .truncateBy = 20}));
  // The first file exists but lacks its last 20 bytes; the second was never written.
  for (const char* file : {"cut.wav", "absent.wav"}) {
    SCOPED_TRACE(file);
    // A new sink for each file, so the count of one error below applies to each of them
    // separately.
    mb::MemorySink log;
    mb::ScopedLogSink scope(log);
    std::string path = folder.Path() + "/" + file;
    mb::AudioClipPtr clip = mb::AudioClip::LoadWav(path, "thing");
    // Even a failed load returns a clip object, so the failure shows in Empty() and not in a null
    // pointer.
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->Empty());
    EXPECT_EQ(clip->Name(), "thing");
    EXPECT_EQ(log.Count(mb::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(path));
  }
}

TEST(AudioSystem, LoadsClipsByNameFromTheSoundsFolderOnceAndReportsAMissingOneOnce) {
  mbtest::TempFolder assets;
  std::filesystem::create_directories(assets.Path() + "/sounds");
  assets.Write("sounds/beep.wav", MakeWav({.samples = mbtest::Ramp(441)}));
  mb::World world(assets.Path());
  mb::AudioSystem audio(world);
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);

  const mb::AudioClipPtr& beep = audio.Clip("beep");
  ASSERT_TRUE(beep);
  EXPECT_FALSE(beep->Empty());
  EXPECT_EQ(beep->Name(), "beep");
  // The same pointer shows that the second request got the stored clip and not a newly loaded one.
  EXPECT_EQ(audio.Clip("beep").get(), beep.get());

  EXPECT_TRUE(audio.Clip("nope")->Empty());
  // Asked for twice on purpose: the single log line below shows that the failure is remembered.
  EXPECT_TRUE(audio.Clip("nope")->Empty());
  EXPECT_EQ(log.CountContaining("nope.wav"), 1u);
}
