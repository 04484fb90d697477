// AudioSystem: the device's clock and pause state follow the world at the start of every frame, so
// a sound started in frame N is recorded as frame N and times its length on unscaled time.
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/RecordingAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace mb {

// The sound directory has to be set before PreloadClips runs, because Clip builds its paths from
// it.
AudioSystem::AudioSystem(World& world, std::unique_ptr<AudioDevice> device)
    : _world(world), _device(std::move(device)) {
  if (!_device) _device = std::make_unique<RecordingAudioDevice>();
  _recording = dynamic_cast<RecordingAudioDevice*>(_device.get());
  _soundDirectory = world.App().assetDirectory.empty() ? std::string("sounds") : world.App().assetDirectory + "/sounds";
  // BeginFrame forwards only changes of the pause state, so the device needs the starting value
  // here.
  _paused = world.App().paused;
  _device->SetPaused(_paused);
  _device->Tick(world.GetTime().frameCount, world.GetTime().unscaledTime);
  _stageCallback = world.AddStageCallback(FrameStage::Input, [this] { BeginFrame(); });
  world.Provide<AudioSystem>(this);
  PreloadClips();
}

// The stage callback captures this and the world is used here, so the world must outlive the
// system.
AudioSystem::~AudioSystem() {
  _world.RemoveStageCallback(_stageCallback);
  // Another system may have been provided since; its registration is left alone.
  if (_world.Get<AudioSystem>() == this) _world.Provide<AudioSystem>(nullptr);
}

void AudioSystem::BeginFrame() {
  bool paused = _world.App().paused;
  if (paused != _paused) {
    _paused = paused;
    _device->SetPaused(paused);
  }
  _device->Tick(_world.GetTime().frameCount, _world.GetTime().unscaledTime);
}

// A failed load is cached as an empty clip too, so the file is not tried again. The returned
// reference survives later insertions because map nodes do not move.
const AudioClipPtr& AudioSystem::Clip(const std::string& name) {
  auto it = _clips.find(name);
  if (it == _clips.end())
    it = _clips.emplace(name, AudioClip::LoadWav(_soundDirectory + "/" + name + ".wav", name)).first;
  return it->second;
}

bool AudioSystem::LoadClipFromMemory(const std::string& name, const uint8_t* data, size_t size) {
  auto clip = std::make_shared<AudioClip>();
  std::string error;
  const bool ok = AudioClip::ParseWav(data, size, name, *clip, error);
  if (!ok) {
    Log::Warning("[Audio] Sound \"" + name + "\" held in memory is not usable: " + error);
    clip = std::make_shared<AudioClip>(name, 0, 0, std::vector<int16_t>{});
  }
  // Sources already holding the old clip keep it alive through their shared pointer; only later
  // lookups get the new one.
  _clips.insert_or_assign(name, AudioClipPtr(std::move(clip)));
  return ok;
}

void AudioSystem::PreloadClips() {
  std::error_code ec;
  std::vector<std::string> names;
  // With the error code, a directory that cannot be opened yields no entries. Subdirectories are
  // not searched, and "squash.wav" becomes the name "squash".
  for (const auto& entry : std::filesystem::directory_iterator(_soundDirectory, ec)) {
    if (entry.path().extension() == ".wav" && entry.is_regular_file(ec)) names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());  // the same order (and the same log) on every file system
  for (const std::string& name : names) (void)Clip(name);
}

void AudioSystem::SetMasterVolume(float volume) {
  // Checked before clamping because std::clamp would let NaN through; infinities are refused too,
  // while 1.5 becomes 1.
  if (!std::isfinite(volume)) {
    Log::Warning("[Audio] Ignoring a master volume that is not a number");
    return;
  }
  _device->SetMasterVolume(std::clamp(volume, 0.0f, 1.0f));
}

}  // namespace mb
