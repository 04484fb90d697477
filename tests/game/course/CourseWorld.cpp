// The course test world.
#include "tests/game/course/CourseWorld.h"

#include "engine/core/Assets.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Label.h"
#include "game/core/InteractionManager.h"
#include "game/core/PlayManager.h"
#include "game/core/ResourceManager.h"
#include "game/core/StageManager.h"
#include "game/economy/CoinManager.h"
#include "game/gameplay/BlobController.h"

namespace mbtest {

namespace {
// The name goes into the JSON as it is, without escaping, so it must hold no quotes or
// backslashes.
std::string ModelPrefab(const std::string& name) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "MeshRenderer"}]})";
}
}  // namespace

// Registers the models as in-memory prefabs first, since the catalogue's lists are filled by
// loading them by name, and then builds the managers on one object.
CourseWorld::CourseWorld() {
  mb::World& world = World();
  world.CreateScene("Course");

  mb::AssetRegistry& assets = world.Assets();
  for (const char* id : {"A", "B"}) {
    // The prefab is loaded as FriendA, but the object it creates is called FriendModelA. Tests
    // that look at a model's name see the second.
    assets.AddPrefabText(std::string("Friend") + id, ModelPrefab(std::string("FriendModel") + id));
    assets.AddPrefabText(std::string("Enemy") + id, ModelPrefab(std::string("EnemyModel") + id));
    assets.AddPrefabText(std::string("PlayerModel") + id, ModelPrefab(std::string("PlayerModel") + id));
  }

  // Inactive until filled in, so that the catalogue wakes with its lists set, as from a scene file.
  mb::GameObject* managers = world.CreateGameObject("Managers");
  managers->SetActive(false);
  managers->AddComponent<mallowby::InteractionManager>();
  play = managers->AddComponent<mallowby::PlayManager>();
  coins = managers->AddComponent<mallowby::CoinManager>();
  resources = managers->AddComponent<mallowby::ResourceManager>();
  // The three lists below are filled in the order of these ids, so that one index means the same
  // character in each of them.
  resources->ids = {"A", "B"};
  for (const char* id : {"A", "B"}) {
    resources->friends.push_back(world.LoadPrefab(std::string("Friend") + id));
    resources->enemys.push_back(world.LoadPrefab(std::string("Enemy") + id));
    resources->players.push_back(world.LoadPrefab(std::string("PlayerModel") + id));
  }
  managers->SetActive(true);
  // One frame passes before a test body runs, so tests meet managers that are already running.
  Step();
}

// The position is set after parenting and is a world position, so a parent's offset doesn't shift
// the box. A parent's scale still stretches it, as the size is the collider's own.
mb::GameObject* CourseWorld::Volume(const std::string& name, mb::Vec3 position, mb::Vec3 size, mb::Transform* parent) {
  mb::GameObject* g = World().CreateGameObject(name, parent);
  g->GetTransform().SetPosition(position);
  auto* box = g->AddComponent<mb::BoxCollider>();
  box->SetSize(size);
  box->SetTrigger(true);
  return g;
}

mb::GameObject* CourseWorld::PlayerVolume(mb::Vec3 position) {
  mb::GameObject* g = Volume("PlayerVolume", position);
  g->SetTag("Player");
  return g;
}

// Builds the parts a blob refers to and links them by hand, as a scene file would. The blob has
// not been stepped when it is returned, so a test can still set its range, speed or delay before
// the next frame starts it.
mallowby::BlobController* CourseWorld::Blob(bool isFriend, float scale, mb::Vec3 position, mb::Transform* parent) {
  // Applies only once Stage() has run; blobs built before that stay at the root of the scene.
  if (!parent && _blobParent) parent = &_blobParent->GetTransform();
  mb::GameObject* g = World().CreateGameObject(isFriend ? "Friend" : "Enemy", parent);
  g->SetTag(isFriend ? "ItemBigger" : "Enemy");
  g->GetTransform().SetPosition(position);
  g->GetTransform().SetLocalScale({scale, scale, scale});
  // Keeps its default size and grows with the blob's scale.
  auto* box = g->AddComponent<mb::BoxCollider>();
  box->SetTrigger(true);
  auto* blob = g->AddComponent<mallowby::BlobController>();
  mb::GameObject* model = World().CreateGameObject("Model", &g->GetTransform());
  blob->character = mb::Ref<mb::GameObject>(model);
  mb::GameObject* label = World().CreateGameObject("Num", &g->GetTransform());
  blob->num = mb::Ref<mb::Label>(label->AddComponent<mb::Label>());
  mb::GameObject* fx = World().CreateGameObject("FxCrash", &g->GetTransform());
  auto* ps = fx->AddComponent<mb::ParticleSystem>();
  ps->playOnAwake = false;
  ps->looping = false;
  // The flag above can only be set after the component has been added, so this also ends and
  // clears anything the system may have begun by then. A burst seen playing later must come from a
  // crash.
  ps->Stop(mb::ParticleScope::WithChildren, mb::ParticleStop::ClearParticles);
  blob->fxCrash = mb::Ref<mb::ParticleSystem>(ps);
  return blob;
}

mallowby::StageManager* CourseWorld::Stage() {
  // A second call returns the same stage and keeps the blob parent, so blobs built earlier stay
  // under the object the stage refers to.
  if (auto* existing = mallowby::StageManager::Instance()) return existing;
  _blobParent = World().CreateGameObject("Blobs");
  mb::GameObject* g = World().CreateGameObject("Stage");
  auto* stage = g->AddComponent<mallowby::StageManager>();
  stage->blobs = mb::Ref<mb::GameObject>(_blobParent);
  return stage;
}

}  // namespace mbtest
