// The audio service of a World: owns the output device and the cache of clips by name, and keeps
// the master volume. Sources find it with world.Get<AudioSystem>().
//
// The entry point (or a test) creates one after its World and destroys it before the World:
//   mb::AudioSystem audio(world);                                    // records, plays nothing
//   mb::AudioSystem audio(world, std::make_unique<mb::SdlAudioDevice>());
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace mb {

class World;
class RecordingAudioDevice;

class AudioSystem {
 public:
  // A null device means a RecordingAudioDevice.
  explicit AudioSystem(World& world, std::unique_ptr<AudioDevice> device = nullptr);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  AudioDevice& Device() { return *_device; }
  // The device when it is the recording one (headless runs, tests); null otherwise.
  RecordingAudioDevice* Recording() const { return _recording; }

  // <sound directory>/<name>.wav, read once and kept for the life of the system. A missing or bad
  // file is reported once and gives an empty clip, which plays as silence.
  const AudioClipPtr& Clip(const std::string& name);
  // Defaults to <asset directory>/sounds.
  void SetSoundDirectory(std::string directory) { _soundDirectory = std::move(directory); }
  const std::string& SoundDirectory() const { return _soundDirectory; }

  // The gain applied on top of every voice, clamped to 0..1 (a non-finite value is reported and
  // ignored).
  void SetMasterVolume(float volume);
  float MasterVolume() const { return _device->MasterVolume(); }

 private:
  void BeginFrame();

  World& _world;
  std::unique_ptr<AudioDevice> _device;
  RecordingAudioDevice* _recording = nullptr;
  std::map<std::string, AudioClipPtr, std::less<>> _clips;
  std::string _soundDirectory;
  int _stageCallback = 0;
  bool _paused = false;
};

}  // namespace mb
