// The engine an entry point owns: the world and every module's service, created in dependency order
// and torn down in reverse (the world's objects first, while the services they use still exist).
// Tests build one, run it and throw it away; nothing here is global.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Haptics.h"
#include "engine/core/ExternalLinks.h"

namespace mb {

class World;
class TweenManager;
class PhysicsWorld;
class UiSystem;
class AudioSystem;
class RenderArt;

struct EngineOptions {
  std::string assetDirectory;
  std::unique_ptr<AudioDevice> audioDevice;  // null: a device that records what played (headless)
  std::unique_ptr<Haptics> haptics;          // null: haptics that record the cues (headless)
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& GetWorld() { return *_world; }
  TweenManager& Tweens() { return *_tweens; }
  PhysicsWorld& Physics() { return *_physics; }
  UiSystem& Ui() { return *_ui; }
  AudioSystem& Audio() { return *_audio; }
  RenderArt& Art() { return *_art; }
  Haptics& GetHaptics() { return *_haptics; }
  ExternalLinks& Links() { return *_links; }
  // Replaces the haptics (backends whose haptics need the world to exist first).
  void SetHaptics(std::unique_ptr<Haptics> haptics);
  // Replaces the links, which record the addresses and open nothing until a backend gives its own.
  void SetExternalLinks(std::unique_ptr<ExternalLinks> links);

 private:
  std::unique_ptr<World> _world;
  std::unique_ptr<TweenManager> _tweens;
  std::unique_ptr<PhysicsWorld> _physics;
  std::unique_ptr<UiSystem> _ui;
  std::unique_ptr<AudioSystem> _audio;
  std::unique_ptr<RenderArt> _art;
  std::unique_ptr<Haptics> _haptics;
  std::unique_ptr<ExternalLinks> _links;
};

}  // namespace mb
