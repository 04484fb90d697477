// A booted game world whose level list is a set of small in-memory level scenes (named by a remote
// settings file), so progression and stage tests control the list, the course and its blobs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/GameWorld.h"

namespace mbtest {

// One blob of a test course: a direct child of "Blobs" with a BlobController and a "Model" child.
struct TestBlob {
  std::string tag;  // "ItemBigger", "Enemy" or anything else
  float scale = 1;
  float x = 10;
};

// The text of a level scene: a stage coordinator wired to "Player", "Goal" and "Blobs". `playerJson`
// replaces the bare player object when given (an object entry named "Player").
std::string LevelScene(const std::string& name, float playerX, float goalX, const std::vector<TestBlob>& blobs,
                       const std::string& playerJson = "");

class StageSession {
 public:
  // `levels` are (name, scene text) in play order. The data directory survives the session when
  // `dir` is given, for restarts.
  explicit StageSession(std::vector<std::pair<std::string, std::string>> levels, const TempDir* dir = nullptr);

  GameWorld& Game() { return *_game; }
  mb::World& World() { return _game->World(); }
  // Steps until the state is Menu again after a level change, then one frame more so that the new
  // level has started; false when it does not get there.
  bool WaitForMenu();

 private:
  std::unique_ptr<TempDir> _ownDir;
  const TempDir* _dir;
  std::unique_ptr<GameWorld> _game;
};

}  // namespace mbtest
