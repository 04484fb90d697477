// The game world (tests/support/GameWorld.h) with the course objects' managers (play state, coin
// ledger, character catalogue with two characters of in-memory models) in a scene built in code, and
// small builders for the objects of a course. The player is stood in for by a trigger volume tagged
// "Player" unless a test builds the real one.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "tests/support/GameWorld.h"

namespace mallowby {
class PlayManager;
class CoinManager;
class ResourceManager;
class StageManager;
class BlobController;
}  // namespace mallowby

namespace mbtest {

class CourseWorld : public ::testing::Test {
 private:
  GameWorld _game;  // first: the members below refer to it

 protected:
  static constexpr float kStep = GameWorld::kStep;

  CourseWorld();

  mb::World& World() { return _game.World(); }
  void Step(int frames = 1) { _game.StepFrames(frames); }
  void StepSeconds(float seconds) { _game.StepSeconds(seconds); }

  // A trigger box of `size` at `position`.
  mb::GameObject* Volume(const std::string& name, mb::Vec3 position, mb::Vec3 size = {1, 1, 1},
                         mb::Transform* parent = nullptr);
  // The stand-in for the player's contact volume: a unit trigger tagged "Player".
  mb::GameObject* PlayerVolume(mb::Vec3 position);
  // A blob tagged "ItemBigger" or "Enemy" of `scale`, with a label and a crash burst child, under
  // `parent` (the stage's blob parent when null and one exists).
  mallowby::BlobController* Blob(bool isFriend, float scale, mb::Vec3 position, mb::Transform* parent = nullptr);
  // A stage coordinator over a blob parent (its player and goal left unset).
  mallowby::StageManager* Stage();
  mb::GameObject* BlobParent() { return _blobParent; }

  mallowby::PlayManager* play = nullptr;
  mallowby::CoinManager* coins = nullptr;
  mallowby::ResourceManager* resources = nullptr;
  mb::MemorySink& log = _game.Log();

 private:
  mb::GameObject* _blobParent = nullptr;
};

}  // namespace mbtest
