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
  // Loads every clip of the sound directory into the cache (done when the system is made, so a
  // sound first played in the middle of a run reads no file and allocates nothing). Clips already
  // cached are kept.
  void PreloadClips();
  // Puts a clip parsed from a WAV image in memory into the cache under `name`, replacing what it held,
  // so Clip(name) reads no file (the browser build renders its sounds at start). A bad image is
  // reported once and gives an empty clip; false then.
  bool LoadClipFromMemory(const std::string& name, const uint8_t* data, size_t size);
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
