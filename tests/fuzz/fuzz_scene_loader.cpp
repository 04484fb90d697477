// Fuzz target: the bytes as a scene file and as a prefab file, loaded with every component type of the
// engine and the game registered and the real prefabs of assets/ at hand (a "prefab" entry or field
// may name them, and "FuzzPrefab" names the input itself). Loading must never crash, leak or hit
// undefined behaviour, and a file that fails reports why. Each input leaves the world as it found it:
// its objects are built (not woken: component hooks are the components' business, not the loader's)
// and then unloaded, and a load that fails creates nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "tests/fuzz/FuzzLog.h"

namespace {

struct Fixture {
  std::unique_ptr<mb::Engine> engine;
  // Prefab instances go under this inactive object, so that loading them wakes nothing.
  mb::GameObject* holder = nullptr;
  size_t baseObjects = 0;
};

Fixture& Get() {
  static Fixture fixture;
  return fixture;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_scene_loader: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mbfuzz::QuietLog();
  mallowby::RegisterGameTypes();  // the engine's come with its world
  Fixture& f = Get();
  f.engine = std::make_unique<mb::Engine>(mb::EngineOptions{MB_FUZZ_ASSET_DIR, nullptr, nullptr});
  mb::World& world = f.engine->GetWorld();
  world.CreateScene("FuzzHolder");
  f.holder = world.CreateGameObject("Holder");
  f.holder->SetActive(false);
  f.baseObjects = world.Objects().Count();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fixture& f = Get();
  mb::World& world = f.engine->GetWorld();
  const std::string text(reinterpret_cast<const char*>(data), size);
  world.Assets().AddPrefabText("FuzzPrefab", text);
  world.Assets().AddSceneText("FuzzScene", text);

  std::string error;
  if (auto asset = world.Assets().LoadScene("FuzzScene", error)) {
    mb::Scene* scene = world.CreateScene("FuzzScene");
    if (!mb::InstantiateScene(world, *asset, *scene, error)) {
      if (error.empty()) Fail("a scene failed without a reason");
      mb::Log::Error(error);
      if (!scene->RootObjects().empty()) Fail("a scene that failed kept objects");
    }
    world.UnloadSceneNow(scene);
  } else if (error.empty()) {
    Fail("a scene file was refused without a reason");
  } else {
    mb::Log::Error(error);
  }
  if (world.Objects().Count() != f.baseObjects) Fail("objects outlived their scene");

  if (mb::Prefab prefab = world.LoadPrefab("FuzzPrefab")) {
    if (mb::GameObject* made = world.Instantiate(prefab, &f.holder->GetTransform())) world.DestroyImmediate(made);
  }
  if (world.Objects().Count() != f.baseObjects) Fail("a prefab instance left objects behind");
  return 0;
}
