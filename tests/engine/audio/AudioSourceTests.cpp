// Sources over the recording device: one sound per source, timing on the unscaled clock, volumes,
// the master volume, pause, and the fields as scene files set them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioDevice.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "tests/engine/audio/WavFixture.h"

namespace {

// Runs audio sources against a recording device, which keeps a history of the sounds started and
// can be asked which voices play and how loud. The AudioSources fixture writes three WAV files,
// builds a world and an audio system over them, and advances time in fixed steps of a sixtieth of
// a second. Its tests start sounds through sources, step the world where time matters, and compare
// the device with what they expect. The last two tests do without the fixture: one has no audio
// system, the other drives the device directly.
constexpr float Frame = 1.0f / 60;

class AudioSources : public ::testing::Test {
 protected:
  AudioSources() : world(Assets()), audio(world), device(*audio.Recording()) {}

  std::string Assets() {
    std::filesystem::create_directories(folder.Path() + "/sounds");
    // The lengths matter to the timing tests: short lasts 4410 / 44100 = 0.1 s, other 22050 /
    // 44100 = 0.5 s, and long, with 44100 samples over two channels at 22050 Hz, 1 s.
    folder.Write("sounds/short.wav", mbtest::MakeWav({.rate = 44100, .samples = std::vector<int16_t>(4410, 100)}));
    folder.Write("sounds/other.wav", mbtest::MakeWav({.rate = 44100, .samples = std::vector<int16_t>(22050, 100)}));
    folder.Write("sounds/long.wav",
                 mbtest::MakeWav({.channels = 2, .rate = 22050, .samples = std::vector<int16_t>(44100, 100)}));
    return folder.Path();
  }
  mb::AudioSource* MakeSource(const char* name) {
    return world.CreateGameObject(name)->AddComponent<mb::AudioSource>();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(Frame);
  }
  static mb::AudioClipRef Clip(const char* name) { return mb::AudioClipRef::Named(name); }

  // Declaration order is construction order and must stay: Assets() writes into folder while world
  // is being built, audio needs world, and device refers to an object obtained from audio.
  mbtest::TempFolder folder;
  mb::World world;
  mb::AudioSystem audio;
  mb::RecordingAudioDevice& device;
};

TEST_F(AudioSources, ANewSoundOnASourceCutsItsOwnSoundButNotAnotherSources) {
  mb::AudioSource* player = MakeSource("Player");
  mb::AudioSource* block = MakeSource("Block");
  Steps(2);
  player->PlayOneShot(Clip("long"));
  block->PlayOneShot(Clip("other"));
  // Kept because the source moves on to another voice with its next sound, and the old one is
  // checked on the device afterwards.
  mb::VoiceId first = block->Voice();
  Steps(1);
  block->Stop();  // the way the game plays a channel: stop, then play
  block->PlayOneShot(Clip("short"));

  EXPECT_FALSE(device.IsPlaying(first));
  EXPECT_TRUE(block->IsPlaying());
  EXPECT_TRUE(player->IsPlaying());
  // One voice for each source: the player's long sound and the block's short one.
  EXPECT_EQ(device.PlayingCount(), 2u);
  block->PlayOneShot(Clip("other"));  // without the explicit stop it is cut just the same
  EXPECT_EQ(device.PlayingCount(), 2u);

  // The history counts sounds started, so those cut since are still in it.
  ASSERT_EQ(device.History().size(), 4u);
  EXPECT_EQ(device.ClipNames(), (std::vector<std::string>{"long", "other", "short", "other"}));
  // Two steps ran before the first sounds and a third before the replacement, hence frames 2 and
  // 3.
  EXPECT_EQ(device.History()[0].frame, 2u);
  EXPECT_EQ(device.History()[2].frame, 3u);
}

TEST_F(AudioSources, ASoundEndsAfterItsLengthInRealTimeWhileALoopGoesOn) {
  world.GetTime().timeScale = 0;  // a paused game still hears its sounds end
  mb::AudioSource* once = MakeSource("Once");
  mb::AudioSource* looped = MakeSource("Loop");
  looped->clip = Clip("short");
  looped->loop = true;
  once->PlayOneShot(Clip("short"));  // 0.1 s
  looped->Play();
  // Five steps are about 0.083 s, just short of the clip's 0.1 s; the two further steps below
  // bring it to about 0.117 s.
  Steps(5);
  EXPECT_TRUE(once->IsPlaying());
  Steps(2);
  EXPECT_FALSE(once->IsPlaying());
  // The loop plays the same 0.1 s clip, so it has passed its end as well and started over.
  EXPECT_TRUE(looped->IsPlaying());
  EXPECT_TRUE(device.History()[1].loop);
  looped->Stop();
  EXPECT_FALSE(looped->IsPlaying());
}

TEST_F(AudioSources, PausingTheAppHoldsEveryVoiceWhereItIs) {
  mb::AudioSource* s = MakeSource("S");
  s->PlayOneShot(Clip("short"));
  world.SendApplicationPause(true);
  // 30 steps are 0.5 s, five times the clip's length, so the sound would have ended if the pause
  // did not hold it.
  Steps(30);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_TRUE(device.Paused());
  world.SendApplicationPause(false);
  // Seven steps, about 0.117 s, cover the whole clip again, since no time passed for it during the
  // pause.
  Steps(7);
  EXPECT_FALSE(s->IsPlaying());
}

TEST_F(AudioSources, VolumeAndMuteChangesReachThePlayingVoiceAtTheEndOfTheFrame) {
  mb::AudioSource* s = MakeSource("S");
  s->volume = 0.5f;
  s->clip = Clip("long");
  s->Play();
  EXPECT_FLOAT_EQ(device.History().back().volume, 0.5f);
  s->volume = 0.25f;
  // The new value is not on the device yet: a playing voice takes it over when the world steps.
  EXPECT_FLOAT_EQ(device.VolumeOf(s->Voice()), 0.5f);
  Steps(1);
  EXPECT_FLOAT_EQ(device.VolumeOf(s->Voice()), 0.25f);
  s->mute = true;
  Steps(1);
  // Muting sets the voice's volume to zero but does not stop it, so the sound keeps its place.
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_FLOAT_EQ(device.VolumeOf(s->Voice()), 0.0f);

  s->mute = false;
  s->volume = 0.8f;
  s->PlayOneShot(Clip("short"), 0.5f);
  // The source's volume times the one-shot's own scale: 0.8 x 0.5 = 0.4.
  EXPECT_FLOAT_EQ(device.History().back().volume, 0.4f);
  // Out of range on purpose: the device must receive 1 and not 3.
  s->volume = 3;
  s->Play();
  EXPECT_FLOAT_EQ(device.History().back().volume, 1.0f);
}

TEST_F(AudioSources, TheMasterVolumeIsClampedAppliesToEverySoundAndIgnoresNonsense) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  audio.SetMasterVolume(0.7f);
  MakeSource("S")->PlayOneShot(Clip("short"));
  EXPECT_FLOAT_EQ(device.History().back().master, 0.7f);
  // Comparisons with NaN are false, so a plain clamp could let it through; it has to be refused
  // with a warning and the earlier volume kept.
  audio.SetMasterVolume(NAN);
  EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.7f);
  EXPECT_EQ(log.Count(mb::LogLevel::Warning), 1u);
  // Unlike NaN, finite values out of range are accepted and clamped: 1.5 becomes 1 and -2 becomes
  // 0.
  audio.SetMasterVolume(1.5f);
  EXPECT_FLOAT_EQ(audio.MasterVolume(), 1.0f);
  audio.SetMasterVolume(-2);
  EXPECT_FLOAT_EQ(audio.MasterVolume(), 0.0f);
}

TEST_F(AudioSources, AnInactiveOrDisabledSourcePlaysNothingAndSaysSoOnce) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  mb::AudioSource* s = MakeSource("S");
  s->clip = Clip("long");
  s->loop = true;
  s->Play();
  s->GetGameObject().SetActive(false);  // deactivating stops the sound
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  s->PlayOneShot(Clip("short"));
  s->GetGameObject().SetActive(true);
  s->SetEnabled(false);
  s->Play();
  // Only the first Play reached the device; the two calls on the inactive object and the one on
  // the disabled component did not.
  EXPECT_EQ(device.History().size(), 1u);
  // One line for all three refused calls, although the object was inactive for two of them and the
  // component disabled for the third.
  EXPECT_EQ(log.CountContaining("[Audio]"), 1u);
}

TEST_F(AudioSources, AnEmptyOrUnsetClipPlaysNothing) {
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  mb::AudioSource* s = MakeSource("S");
  // No clip has been set on the source here, whereas the two calls below name a file that does not
  // exist.
  s->Play();
  s->PlayOneShot(Clip("missing"));
  s->PlayOneShot(Clip("missing"));
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(device.History().empty());
  // The second request for the same missing name adds no line.
  EXPECT_EQ(log.CountContaining("missing.wav"), 1u);
}

TEST_F(AudioSources, APrefabSetsTheFieldsAndPlayOnAwakeStartsTheClip) {
  world.Assets().AddPrefabText("Music", R"({"name": "Music", "components": [
      {"type": "AudioSource", "clip": "long", "volume": 0.6, "loop": true, "playOnAwake": true}]})");
  // A null clip is valid and leaves the field unset, while the number in the next prefab is a type
  // error.
  world.Assets().AddPrefabText("Quiet", R"({"name": "Quiet", "components": [{"type": "AudioSource", "clip": null}]})");
  world.Assets().AddPrefabText("Bad", R"({"name": "Bad", "components": [{"type": "AudioSource", "clip": 7}]})");

  mb::GameObject* music = world.Instantiate(world.LoadPrefab("Music"));
  ASSERT_TRUE(music);
  // No step has run yet, so playOnAwake must have started the clip during Instantiate itself.
  ASSERT_EQ(device.History().size(), 1u);
  EXPECT_EQ(device.History()[0].clip, "long");
  EXPECT_FLOAT_EQ(device.History()[0].volume, 0.6f);
  EXPECT_TRUE(device.History()[0].loop);

  mb::GameObject* quiet = world.Instantiate(world.LoadPrefab("Quiet"));
  ASSERT_TRUE(quiet);
  EXPECT_FALSE(quiet->GetComponent<mb::AudioSource>()->clip);

  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  // One field of the wrong type makes the whole instantiation fail and return null.
  EXPECT_FALSE(world.Instantiate(world.LoadPrefab("Bad")));
  EXPECT_TRUE(log.Contains("sound name"));
}

TEST(AudioSourceWithoutSystem, StaysSilentAndSaysSoOnce) {
  // The world is built without an AudioSystem, so the source finds nothing to play through.
  mb::World world;
  mb::MemorySink log;
  mb::ScopedLogSink scope(log);
  auto* s = world.CreateGameObject("S")->AddComponent<mb::AudioSource>();
  s->PlayOneShot(mb::AudioClipRef::Named("x"));
  s->Play();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_EQ(log.CountContaining("No AudioSystem"), 1u);
}

TEST(RecordingAudioDevice, ASoundBeyondTheLastFreeVoiceTakesTheOldestAndStaleIdsAreIgnored) {
  mb::RecordingAudioDevice device;
  auto clip = std::make_shared<const mb::AudioClip>("c", 44100, 1, std::vector<int16_t>(44100, 1));
  std::vector<mb::VoiceId> voices;
  // Takes every voice; no time passes in between, so all are still playing and voices[0] is the
  // oldest.
  for (size_t i = 0; i < mb::RecordingAudioDevice::VoiceCount; ++i) voices.push_back(device.Play(clip, 1, false));
  mb::VoiceId newest = device.Play(clip, 0.5f, false);
  EXPECT_FALSE(device.IsPlaying(voices[0]));
  EXPECT_TRUE(device.IsPlaying(voices[1]));
  EXPECT_EQ(device.PlayingCount(), mb::RecordingAudioDevice::VoiceCount);

  device.Stop(voices[0]);  // the stale id of the slot's previous sound
  device.SetVolume(voices[0], 0.1f);
  EXPECT_TRUE(device.IsPlaying(newest));
  // Still 0.5 and not 0.1: a reused slot gets a new id, so calls with the old one must not reach
  // the sound that took its place.
  EXPECT_FLOAT_EQ(device.VolumeOf(newest), 0.5f);

  // A clip without samples and a null clip are both refused with NoVoice and not given a voice.
  EXPECT_EQ(device.Play(std::make_shared<const mb::AudioClip>(), 1, false), mb::NoVoice);
  EXPECT_EQ(device.Play(nullptr, 1, false), mb::NoVoice);
}

}  // namespace
