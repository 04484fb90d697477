// The player test world.
#include "tests/game/player/PlayerWorld.h"

#include <cmath>
#include <sstream>

#include "engine/physics/BoxCollider.h"
#include "engine/render/FaceSprite.h"
#include "engine/render/MeshRenderer.h"
#include "game/core/InteractionManager.h"
#include "game/core/PlayManager.h"
#include "game/gameplay/PlayerColliderController.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/RayCollider.h"
#include "game/gameplay/ToonAnimator.h"

namespace mbtest {

// Sets up the Course scene with both managers on one object and runs one frame, so a frame has
// already passed over the managers before a test builds a player. `play` stays valid for tests
// from here on.
PlayerWorld::PlayerWorld() {
  mb::World& world = World();
  world.CreateScene("Course");
  mb::GameObject* managers = world.CreateGameObject("Managers");
  managers->AddComponent<mallowby::InteractionManager>();
  play = managers->AddComponent<mallowby::PlayManager>();
  Step();
}

void PlayerWorld::TouchDown() {
  // The lambda is queued, not run here. TouchUp uses the same finger 0 and the same point, so a
  // down and up pair is a tap without any drag.
  _game.Queue([](mb::Input& in) { in.TouchBegin(0, {100, 100}); });
}
void PlayerWorld::TouchUp() {
  _game.Queue([](mb::Input& in) { in.TouchEnd(0, {100, 100}); });
}

mb::GameObject* PlayerWorld::BuildBlob(mb::Vec3 position, bool withFace) {
  mb::World& world = World();
  mb::GameObject* root = world.CreateGameObject("Player");
  // The root stays inactive while it is put together, so the fields set on its components are in
  // place before it is activated. Each caller has to activate it.
  root->SetActive(false);
  root->GetTransform().SetPosition(position);
  // Child order matters: Wrapper is created before Probe, so they are children 0 and 1 of the
  // root, and the callers and accessors find them by those indexes.
  mb::GameObject* wrapper = world.CreateGameObject("Wrapper", &root->GetTransform());
  wrapper->SetTag("Player");
  wrapper->SetLayer(Layer("Player"));
  wrapper->AddComponent<mb::BoxCollider>()->SetTrigger(true);
  wrapper->AddComponent<mallowby::PlayerColliderController>();
  mb::GameObject* model = world.CreateGameObject("Model", &wrapper->GetTransform());
  model->AddComponent<mb::MeshRenderer>();
  mb::FaceSprite* face = nullptr;
  if (withFace) face = world.CreateGameObject("Face", &model->GetTransform())->AddComponent<mb::FaceSprite>();
  world.CreateGameObject("Probe", &root->GetTransform())->AddComponent<mallowby::RayCollider>();
  animator = root->AddComponent<mallowby::ToonAnimator>();
  animator->squashWrapper = wrapper;
  animator->faceRenderer = face;
  _player = root;
  return root;
}

mallowby::ToonAnimator* PlayerWorld::MakeAnimator(mb::Vec3 position, bool withFace) {
  mb::GameObject* root = BuildBlob(position, withFace);
  // Done while the root is still inactive, so the probe is never active in an animator-only world.
  // No frame is stepped here, and `player` stays null.
  root->GetTransform().GetChild(1)->GetGameObject().SetActive(false);  // no probe
  root->SetActive(true);
  return animator;
}

mallowby::PlayerController* PlayerWorld::MakePlayer(mb::Vec3 position, bool withFace) {
  mb::GameObject* root = BuildBlob(position, withFace);
  // Added before the root is activated, so `squashWrapper` is set by the time the controller
  // starts.
  player = root->AddComponent<mallowby::PlayerController>();
  player->squashWrapper = &root->GetTransform().GetChild(0)->GetGameObject();
  root->SetActive(true);
  Step(2);  // start, then the late start one frame on
  return player;
}

mb::GameObject* PlayerWorld::Ground(float x0, float x1, float top, float thickness, float depth, float z) {
  mb::GameObject* g = World().CreateGameObject("Ground");
  g->SetTag("Ground");
  g->SetLayer(Layer("Ground"));
  // For x0 = 2, x1 = 10, top = 3 and thickness 1 the pivot is at x = 6, y = 3; the box is 8 wide
  // with its centre 0.5 below the pivot, so it fills y from 2 to 3.
  g->GetTransform().SetPosition({(x0 + x1) / 2, top, z});
  auto* box = g->AddComponent<mb::BoxCollider>();
  box->SetSize({x1 - x0, thickness, depth});
  box->SetCenter({0, -thickness / 2, 0});
  box->SetTrigger(true);
  return g;
}

mb::GameObject* PlayerWorld::Blob(const std::string& tag, float size, mb::Vec3 position) {
  mb::GameObject* g = World().CreateGameObject(tag);
  g->SetTag(tag);
  g->SetLayer(Layer("Blob"));
  g->GetTransform().SetPosition(position);
  // The size is given by the scale alone; the box's own size is left at its default.
  g->GetTransform().SetLocalScale({size, size, size});
  g->AddComponent<mb::BoxCollider>()->SetTrigger(true);
  return g;
}

// `_player` is null until MakePlayer or MakeAnimator has run, so call one of them before this,
// Model or Player.
mb::Transform& PlayerWorld::Wrapper() const { return *_player->GetTransform().GetChild(0); }
mb::Transform& PlayerWorld::Model() const { return *Wrapper().GetChild(0); }

::testing::AssertionResult Near(mb::Vec3 actual, mb::Vec3 expected, float tolerance) {
  // A difference equal to the tolerance passes. A NaN on either side makes its comparison false
  // and so ends in the failure message.
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within " << tolerance << " of ("
    << expected.x << ", " << expected.y << ", " << expected.z << ")";
  return ::testing::AssertionFailure() << s.str();
}

}  // namespace mbtest
