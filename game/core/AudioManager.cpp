// The two sound channels.
#include "game/core/AudioManager.h"

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Serialization.h"

namespace mallowby {

// Turns game events into sounds on two sources, one for the player and one for the block. The play
// and stop methods all end in PlayOn with a source and a clip, so the stop-then-play rule lives
// there alone. The two sources are what calls share: nothing records which clip is sounding, and a
// later call on a source takes it over. Describe ties clips and sources to their scene field
// names.
void AudioManager::Describe(mb::TypeBuilder<AudioManager>& t) {
  t.Field("squash", &AudioManager::_squash);
  t.Field("jump", &AudioManager::_jump);
  t.Field("spin", &AudioManager::_spin);
  t.Field("land", &AudioManager::_land);
  t.Field("bigger", &AudioManager::_bigger);
  t.Field("smaller", &AudioManager::_smaller);
  t.Field("crash", &AudioManager::_crash);
  t.Field("coin", &AudioManager::_coin);
  t.Field("key", &AudioManager::_key);
  t.Field("dings", &AudioManager::_dings);
  t.Field("success", &AudioManager::_success);
  t.Field("audioSoucePlayer", &AudioManager::_audioSoucePlayer);
  t.Field("audioSouceBlock", &AudioManager::_audioSouceBlock);
}

void AudioManager::Start() {
  if (!_audioSoucePlayer) mb::Log::Error("[AudioManager] " + GetGameObject().Name() + " has no player channel source");
  if (!_audioSouceBlock) mb::Log::Error("[AudioManager] " + GetGameObject().Name() + " has no block channel source");
}

// A null source is ignored, so callers pass Get() unchecked. Stop comes before the clip test, so
// an empty clip still silences the channel.
void AudioManager::PlayOn(mb::AudioSource* source, const mb::AudioClipRef& clip) {
  if (!source) return;
  source->Stop();
  if (clip) source->PlayOneShot(clip);
}

void AudioManager::PlaySquash() { PlayOn(_audioSoucePlayer.Get(), _squash); }
void AudioManager::PlayJump() { PlayOn(_audioSoucePlayer.Get(), _jump); }
void AudioManager::PlaySpin() { PlayOn(_audioSoucePlayer.Get(), _spin); }
// The empty clip fails the test in PlayOn, which leaves only the Stop.
void AudioManager::PlayFall() { PlayOn(_audioSoucePlayer.Get(), {}); }
void AudioManager::PlayLand() { PlayOn(_audioSoucePlayer.Get(), _land); }
// A star index without a ding is a scene that lists too few: the channel falls silent rather than
// play another star's pitch.
void AudioManager::PlayDing(int index) {
  // With three dings, indexes 0 to 2 play and 3 is logged. The sign is tested before the cast,
  // which would turn -1 into a huge number.
  if (index < 0 || static_cast<size_t>(index) >= _dings.size()) {
    mb::Log::Error("[AudioManager] No ding for star index " + std::to_string(index) + " (" +
                   std::to_string(_dings.size()) + " set)");
    PlayFall();
    return;
  }
  PlayOn(_audioSoucePlayer.Get(), _dings[static_cast<size_t>(index)]);
}
void AudioManager::StopPlayer() { PlayOn(_audioSoucePlayer.Get(), {}); }
void AudioManager::PlayBigger() { PlayOn(_audioSouceBlock.Get(), _bigger); }
void AudioManager::PlaySmaller() { PlayOn(_audioSouceBlock.Get(), _smaller); }
void AudioManager::PlayGetCoin() { PlayOn(_audioSouceBlock.Get(), _coin); }
void AudioManager::PlayGetKey() { PlayOn(_audioSouceBlock.Get(), _key); }
void AudioManager::PlayCrash() { PlayOn(_audioSouceBlock.Get(), _crash); }
void AudioManager::PlaySuccess() { PlayOn(_audioSouceBlock.Get(), _success); }

}  // namespace mallowby
