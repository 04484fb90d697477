// The audio manager of the booted game's "Manager" scene: which clip each call plays on which of its
// two channels, and how a new sound cuts the one before it on its own channel only.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/core/AudioManager.h"
#include "tests/support/GameWorld.h"

namespace {

using mallowby::AudioManager;

// Calls the audio manager directly, without starting a run, and reads the outcome from a recording
// device. Each sound played adds an entry to the device's history, whose voice ties it to one of
// the two sources; asking the device about that voice later shows whether the sound was cut. The
// tests therefore keep a voice right after the call that started it, before another play becomes
// the last entry.
class SoundChannels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.BootToMenu());
    audio = AudioManager::Instance();
    ASSERT_NE(audio, nullptr);
    device = game.Engine().Audio().Recording();
    ASSERT_NE(device, nullptr);
    playerChannel = Source("AudioManager/PlayerChannel");
    blockChannel = Source("AudioManager/BlockChannel");
    ASSERT_NE(playerChannel, nullptr);
    ASSERT_NE(blockChannel, nullptr);
    device->ClearHistory();
  }

  // Gives null both when the path finds nothing and when the object has no audio source; SetUp
  // asserts on the result, so the tests can use the channels unchecked.
  mb::AudioSource* Source(const char* path) {
    mb::GameObject* g = game.World().FindByPath(path);
    return g ? g->GetComponent<mb::AudioSource>() : nullptr;
  }
  bool Playing(mb::VoiceId voice) const { return device->IsPlaying(voice); }
  // Needs at least one entry in the history, so call it only after something has played.
  mb::VoiceId LastVoice() const { return device->History().back().voice; }
  double Duration(const char* clip) { return game.Engine().Audio().Clip(clip)->Duration(); }

  mbtest::GameWorld game;
  AudioManager* audio = nullptr;
  mb::RecordingAudioDevice* device = nullptr;
  mb::AudioSource* playerChannel = nullptr;
  mb::AudioSource* blockChannel = nullptr;
};

TEST_F(SoundChannels, EachCallPlaysItsClipOnceOnItsChannel) {
  struct Case {
    const char* call;
    std::function<void(AudioManager&)> play;
    bool playerSide;
    const char* clip;
  };
  // Ding indexes count from 0 and the clip names from 1, so index 2 expects "ding3". The dings
  // need lambdas because they take an argument.
  const Case cases[] = {
      {"squash", &AudioManager::PlaySquash, true, "squash"},
      {"jump", &AudioManager::PlayJump, true, "jump"},
      {"spin", &AudioManager::PlaySpin, true, "spin"},
      {"land", &AudioManager::PlayLand, true, "land"},
      {"ding 0", [](AudioManager& a) { a.PlayDing(0); }, true, "ding1"},
      {"ding 1", [](AudioManager& a) { a.PlayDing(1); }, true, "ding2"},
      {"ding 2", [](AudioManager& a) { a.PlayDing(2); }, true, "ding3"},
      {"bigger", &AudioManager::PlayBigger, false, "bigger"},
      {"smaller", &AudioManager::PlaySmaller, false, "smaller"},
      {"coin", &AudioManager::PlayGetCoin, false, "coin"},
      {"key", &AudioManager::PlayGetKey, false, "key"},
      {"crash", &AudioManager::PlayCrash, false, "crash"},
      {"success", &AudioManager::PlaySuccess, false, "success"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    // Growth by exactly one shows that the last entry belongs to this call and not to the case
    // before.
    const size_t before = device->History().size();
    c.play(*audio);
    ASSERT_EQ(device->History().size(), before + 1);
    const mb::RecordingAudioDevice::Played& played = device->History().back();
    EXPECT_EQ(played.clip, c.clip);
    EXPECT_FALSE(played.loop);
    EXPECT_EQ(played.voice, (c.playerSide ? playerChannel : blockChannel)->Voice());
    EXPECT_TRUE(Playing(played.voice));
    game.Step();
  }
  // The open bracket matches each tag that begins with "Audio", "[AudioManager]" among them.
  EXPECT_EQ(game.Log().CountContaining("[Audio"), 0u) << "every clip loads and every channel can play";
}

TEST_F(SoundChannels, ACoinRightAfterAGrowthPlaysOnlyTheCoinToItsEndAndLeavesTheJumpPlaying) {
  audio->PlayJump();
  const mb::VoiceId jump = LastVoice();
  audio->PlayBigger();
  const mb::VoiceId bigger = LastVoice();
  game.StepFrames(3);
  audio->PlayGetCoin();
  const mb::VoiceId coin = LastVoice();
  game.Step();
  EXPECT_FALSE(Playing(bigger)) << "cut by the coin";
  EXPECT_TRUE(Playing(coin));
  EXPECT_TRUE(Playing(jump)) << "the player channel is not the coin's";

  const double coinLength = Duration("coin");
  // The wait below is the clip's length less 0.06 s, so this keeps it above 0.04 s.
  ASSERT_GT(coinLength, 0.1);
  // One step has already passed since the coin began, so this stops a little under 0.06 s before
  // its end; the 0.1 s that follows then passes the end by more than 0.04 s.
  game.StepSeconds(static_cast<float>(coinLength) - 0.06f);
  EXPECT_TRUE(Playing(coin)) << "nothing cuts the later one";
  game.StepSeconds(0.1f);
  EXPECT_FALSE(Playing(coin)) << "a one-shot ends with its clip";
}

TEST_F(SoundChannels, AFallAndAStarWithoutADingOnlyStopThePlayerChannel) {
  // Plays on the block channel as a witness: it must outlast both stops of the player channel.
  audio->PlaySuccess();
  const mb::VoiceId success = LastVoice();
  audio->PlaySpin();
  const mb::VoiceId spin = LastVoice();
  game.Step();
  // No step follows before the checks, so the spin has to stop within the call itself.
  audio->PlayFall();
  EXPECT_FALSE(Playing(spin));
  EXPECT_TRUE(Playing(success));

  audio->PlayLand();
  const mb::VoiceId land = LastVoice();
  const size_t played = device->History().size();
  // 3 and -1 lie just outside the valid indexes 0 to 2; each must stop the channel, add nothing to
  // the history and log one line.
  audio->PlayDing(3);
  audio->PlayDing(-1);
  EXPECT_EQ(device->History().size(), played) << "no other star's ding instead";
  EXPECT_FALSE(Playing(land));
  EXPECT_TRUE(Playing(success));
  EXPECT_EQ(game.Log().CountContaining("[AudioManager] No ding for star index"), 2u);
}

}  // namespace
