// The game world (tests/support/GameWorld.h) with the managers the player talks to in a scene built in
// code, the player's object as its prefab lays it out, and ground segments to walk, jump and land on.
//
// The player's layout, as the prefab must give it:
//   Player            PlayerController, ToonAnimator; layer "Player"
//     Wrapper         first child: the contact volume and the squash wrapper in one. Tag "Player",
//                     layer "Player", a trigger BoxCollider (sized by the animator), PlayerColliderController
//       Model         first child of the wrapper: the character model, MeshRenderer
//         Face        FaceSprite
//     Probe           RayCollider; its local x-scale is the half width of the swept square
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "tests/support/GameWorld.h"

namespace mallowby {
class PlayManager;
class PlayerController;
class ToonAnimator;
}  // namespace mallowby

namespace mbtest {

class PlayerWorld : public ::testing::Test {
 private:
  GameWorld _game;  // first: the members below refer to it

 protected:
  static constexpr float kStep = GameWorld::kStep;

  PlayerWorld();

  mb::World& World() { return _game.World(); }
  GameWorld& Game() { return _game; }
  void Step(int frames = 1) { _game.StepFrames(frames); }
  void StepSeconds(float seconds) { _game.StepSeconds(seconds); }
  // Steps until `done` holds after a frame; false when `maxFrames` ran first.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) { return _game.StepUntil(done, maxFrames); }

  // A finger down in the next frame / up in the next frame, through the touch manager.
  void TouchDown();
  void TouchUp();
  // A tap on the ground: the finger down for one frame, then up.
  void Jump() {
    TouchDown();
    Step();
    TouchUp();
    Step();
  }

  // The player at `position`, started (its late start included). `withFace` false leaves the model
  // without a face renderer.
  mallowby::PlayerController* MakePlayer(mb::Vec3 position = {0, 0, 0}, bool withFace = true);
  // Only the animator's part: an object with ToonAnimator, wrapper and model, not started.
  mallowby::ToonAnimator* MakeAnimator(mb::Vec3 position = {0, 0, 0}, bool withFace = true);
  // A ground segment whose pivot is its top surface: from x0 to x1 at height `top`, `thickness` deep,
  // `depth` wide in z around `z`. Tag and layer "Ground", one trigger box for the probe and the leave test.
  mb::GameObject* Ground(float x0, float x1, float top, float thickness = 1, float depth = 4, float z = 0);
  // A trigger box of a blob's tag ("ItemBigger" or "Enemy") whose local scale is `size`, on layer "Blob".
  mb::GameObject* Blob(const std::string& tag, float size, mb::Vec3 position);

  mb::Transform& Wrapper() const;
  mb::Transform& Model() const;
  mb::GameObject& Player() const { return *_player; }
  int Layer(const char* name) { return _game.Layer(name); }

  mallowby::PlayManager* play = nullptr;
  mallowby::PlayerController* player = nullptr;
  mallowby::ToonAnimator* animator = nullptr;
  mb::MemorySink& log = _game.Log();

 private:
  mb::GameObject* BuildBlob(mb::Vec3 position, bool withFace);

  mb::GameObject* _player = nullptr;
};

// |a - b| <= tolerance on every axis.
::testing::AssertionResult Near(mb::Vec3 actual, mb::Vec3 expected, float tolerance = 0.01f);

}  // namespace mbtest
