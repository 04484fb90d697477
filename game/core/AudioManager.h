// The game's one-shot sounds on two channels: the player channel for the blob's own actions and the
// block channel for contacts and results. Every call first stops its channel, then plays its clip
// once there, so a new sound cuts the one before it on the same channel and never on the other.
#pragma once

#include <vector>

#include "engine/audio/AudioClipRef.h"
#include "engine/core/Object.h"
#include "game/base/Singleton.h"

namespace mb {
class AudioSource;
}

namespace mallowby {

class AudioManager final : public Singleton<AudioManager> {
 public:
  static void Describe(mb::TypeBuilder<AudioManager>& t);  // the scene-file fields

  // Player channel.
  void PlaySquash();
  void PlayJump();
  void PlaySpin();
  void PlayFall();  // only stops the channel
  void PlayLand();
  // A star of the success popup, from 0; an index without a ding is logged and only stops the channel.
  void PlayDing(int index);
  // Stops the player channel (the blob left the ground, a spin ended).
  void StopPlayer();
  // Block channel.
  void PlayBigger();
  void PlaySmaller();
  void PlayGetCoin();
  void PlayGetKey();
  void PlayCrash();
  void PlaySuccess();

  // Reports a channel the scene left without a sound source (that channel stays silent).
  void Start() override;

 private:
  void PlayOn(mb::AudioSource* source, const mb::AudioClipRef& clip);

  mb::AudioClipRef _squash, _jump, _spin, _land, _bigger, _smaller, _crash, _coin, _key;
  std::vector<mb::AudioClipRef> _dings;
  mb::AudioClipRef _success;
  mb::Ref<mb::AudioSource> _audioSoucePlayer;
  mb::Ref<mb::AudioSource> _audioSouceBlock;
};

}  // namespace mallowby
