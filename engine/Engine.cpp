/*
 * Wires the services to one World and hands haptics and external links to it as raw pointers that
 * this object owns. Each setter swaps an implementation and then publishes the new pointer, while
 * the destructor unloads scenes, withdraws both pointers and only then frees the services and the
 * world.
 */
#include "engine/Engine.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/audio/RecordingHaptics.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderArt.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"

namespace mb {

// A null audio device is passed on as it is, since AudioSystem picks its own fallback; null
// haptics are replaced here.
Engine::Engine(EngineOptions options) : _world(std::make_unique<World>(options.assetDirectory)) {
  _tweens = std::make_unique<TweenManager>(*_world);
  _physics = std::make_unique<PhysicsWorld>(*_world);
  _ui = std::make_unique<UiSystem>(*_world);
  _audio = std::make_unique<AudioSystem>(*_world, std::move(options.audioDevice));
  _art = std::make_unique<RenderArt>(*_world);
  _haptics = options.haptics ? std::move(options.haptics) : std::make_unique<RecordingHaptics>();
  _world->Provide<Haptics>(_haptics.get());
  _links = std::make_unique<RecordingExternalLinks>();
  _world->Provide<ExternalLinks>(_links.get());
}

void Engine::SetHaptics(std::unique_ptr<Haptics> haptics) {
  if (!haptics) return;
  _haptics = std::move(haptics);
  // The assignment above destroyed the previous haptics, so the world's pointer has to be renewed
  // before anything looks it up.
  _world->Provide<Haptics>(_haptics.get());
}

void Engine::SetExternalLinks(std::unique_ptr<ExternalLinks> links) {
  if (!links) return;
  _links = std::move(links);
  _world->Provide<ExternalLinks>(_links.get());
}

Engine::~Engine() {
  // Objects go first: their OnDisable/OnDestroy may still talk to the services.
  while (!_world->LoadedScenes().empty()) _world->UnloadSceneNow(_world->LoadedScenes().back().get());
  // Withdrawn while both objects still exist, so the world never holds a dangling pointer during
  // the resets below.
  _world->Provide<Haptics>(nullptr);
  _world->Provide<ExternalLinks>(nullptr);
  // Services that hold on to the world (SDL haptics unregisters its stage callback) go before it.
  _haptics.reset();
  _links.reset();
  _art.reset();
  _audio.reset();
  _ui.reset();
  _physics.reset();
  _tweens.reset();
  _world.reset();
}

}  // namespace mb
