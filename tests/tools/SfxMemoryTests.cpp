// The browser build renders its sounds in memory at start instead of downloading the WAV files that
// sfxgen writes into the native build's assets: both must be the same sounds, byte for byte, and the
// audio system must play the in-memory ones as it plays the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "tools/sfxgen/SoundBank.h"
#include "tools/sfxgen/WavWriter.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SfxMemory, EveryRenderedSoundEqualsItsBuiltWavFileAndLoadsAsTheFileDoes) {
  const std::string folder = MB_BUILD_DIR "/assets/sounds/";
  mb::World world;
  mb::AudioSystem audio(world);
  ASSERT_FALSE(sfx::SoundBank().empty());
  for (const sfx::Recipe& recipe : sfx::SoundBank()) {
    SCOPED_TRACE(recipe.name);
    const std::string file = ReadFile(folder + recipe.name + ".wav");
    ASSERT_FALSE(file.empty()) << "no built " << recipe.name << ".wav";
    const std::string memory = sfx::EncodeWav(recipe.render());
    EXPECT_EQ(memory.size(), file.size());
    EXPECT_TRUE(memory == file) << "the rendered image differs from the file";

    ASSERT_TRUE(audio.LoadClipFromMemory(recipe.name, reinterpret_cast<const uint8_t*>(memory.data()), memory.size()));
    const mb::AudioClipPtr fromFile = mb::AudioClip::LoadWav(folder + recipe.name + ".wav", recipe.name);
    const mb::AudioClipPtr& fromMemory = audio.Clip(recipe.name);
    ASSERT_FALSE(fromMemory->Empty());
    EXPECT_EQ(fromMemory->SampleRate(), fromFile->SampleRate());
    EXPECT_EQ(fromMemory->Channels(), fromFile->Channels());
    EXPECT_TRUE(fromMemory->Samples() == fromFile->Samples());
  }
}

TEST(SfxMemory, AClipThatIsNotAWavImageLoadsAsSilenceUnderItsName) {
  mb::World world;
  mb::AudioSystem audio(world);
  const std::string junk = "RIFF, but not really";
  EXPECT_FALSE(audio.LoadClipFromMemory("coin", reinterpret_cast<const uint8_t*>(junk.data()), junk.size()));
  EXPECT_TRUE(audio.Clip("coin")->Empty());
  EXPECT_EQ(audio.Clip("coin")->Name(), "coin");
}

}  // namespace
