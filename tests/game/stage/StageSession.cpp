// The stage-test game session.
#include "tests/game/stage/StageSession.h"

#include <fstream>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "game/core/PlayManager.h"

namespace mbtest {

// Writes level scenes as JSON text and boots a game on a list of them. LevelScene gives the text
// of one level. The StageSession constructor writes the level names to a remote settings file,
// builds the GameWorld with that file as its override, registers the scene texts with the world's
// assets and then boots. WaitForMenu steps the same world after a level change.
std::string LevelScene(const std::string& name, float playerX, float goalX, const std::vector<TestBlob>& blobs,
                       const std::string& playerJson) {
  std::string children;
  for (size_t i = 0; i < blobs.size(); ++i) {
    const TestBlob& b = blobs[i];
    if (!children.empty()) children += ",";
    // Blobs are named by index: B0, B1 and so on. The tag goes into the JSON as it is, so it must
    // hold no quote or backslash.
    children += R"({"name": "B)" + std::to_string(i) + R"(", "tag": ")" + b.tag + R"(", "transform": {"position": [)" +
                std::to_string(b.x) + R"(, 0, 0], "scale": )" + std::to_string(b.scale) +
                R"(}, "components": [{"type": "BlobController", "character": "./Model"}],
                "children": [{"name": "Model", "components": [{"type": "MeshRenderer", "mesh": "Blob"}]}]})";
  }
  const std::string player = playerJson.empty()
                                 ? R"({"name": "Player", "transform": {"position": [)" + std::to_string(playerX) + R"(, 0, 0]}})"
                                 : playerJson;
  return R"({"name": ")" + name + R"(", "objects": [
    {"name": "Stage", "components": [{"type": "StageManager", "player": "Player", "goalTransform": "Goal", "blobs": "Blobs"}]},
    )" + player + R"(,
    {"name": "Blobs", "children": [)" + children + R"(]},
    {"name": "Goal", "transform": {"position": [)" + std::to_string(goalX) + R"(, 0, 0]}}]})";
}

StageSession::StageSession(std::vector<std::pair<std::string, std::string>> levels, const TempDir* dir) {
  // A directory passed in stays the caller's and must outlive the session, which keeps a pointer
  // to it.
  if (!dir) _ownDir = std::make_unique<TempDir>();
  _dir = dir ? dir : _ownDir.get();
  std::string names;
  // Levels A and B give "A","B": the first name opens without a comma.
  for (const auto& [name, text] : levels) names += (names.empty() ? "\"" : ",\"") + name + "\"";
  const std::string remoteFile = _dir->File("remote.json");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // game world is built.
  std::ofstream(remoteFile) << R"({"scene_names": {"sceneNames": [)" << names << "]}}";
  mallowby::GameOptions options;
  options.remoteConfigOverride = remoteFile;
  _game = std::make_unique<GameWorld>(_dir->Str(), options);
  // Registered before the first frame, so the remote list finds them when "Manager" wakes.
  for (const auto& [name, text] : levels) World().Assets().AddSceneText(name, text);
  _game->Boot();
}

bool StageSession::WaitForMenu() {
  const bool ok = _game->StepUntil([this] { return _game->State() == mallowby::GameState::Menu; }, 120);
  _game->Step();  // the new level's objects start in the frame after its load completed
  return ok;
}

}  // namespace mbtest
