// The two sound channels.
#include "game/core/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Serialization.h"

namespace mallowby {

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

void AudioManager::PlayOn(mb::AudioSource* source, const mb::AudioClipRef& clip) {
  if (!source) return;
  source->Stop();
  if (clip) source->PlayOneShot(clip);
}

void AudioManager::PlaySquash() { PlayOn(_audioSoucePlayer.Get(), _squash); }
void AudioManager::PlayJump() { PlayOn(_audioSoucePlayer.Get(), _jump); }
void AudioManager::PlaySpin() { PlayOn(_audioSoucePlayer.Get(), _spin); }
void AudioManager::PlayFall() { PlayOn(_audioSoucePlayer.Get(), {}); }
void AudioManager::PlayLand() { PlayOn(_audioSoucePlayer.Get(), _land); }
void AudioManager::PlayDing(int index) {
  if (index < 0 || static_cast<size_t>(index) >= _dings.size()) return;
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
