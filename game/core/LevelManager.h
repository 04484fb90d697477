// The level list, the current level and every level's stored record. Loads the current level's
// scene additively on top of "Manager", replaces it on next, pick, retry and home, and merges each
// run's result into the level's record before writing the save file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/reactive/Reactive.h"
#include "game/base/LevelData.h"
#include "game/base/Singleton.h"

namespace mb {
class SceneOperation;
}

namespace mallowby {

class LevelManager final : public Singleton<LevelManager> {
 public:
  static void Describe(mb::TypeBuilder<LevelManager>& t);  // the scene-file fields

  // Progress of the oldest level load in flight, 0 to 1: what the loading overlay's bar will follow
  // once it has one (the overlay's look is static for now).
  mb::Observable<float> LoadingProgress{0};

  int CurrentLevel() const { return _currentLevel; }
  const std::vector<LevelData>& DataList() const { return _dataList; }
  const std::vector<std::string>& SceneNames() const { return _sceneNames; }

  void LoadLevel(int num);
  void LoadNextLevel();
  void LoadCurrentLevel();
  void UnloadCurrentLevel();
  void Save(const LevelData& currentData);
  void CompleteAll();
  void Clear();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void SetSceneNames();
  void ReadStoredData();
  void LoadLevel(const std::string& levelName);
  void UnloadLevel(const std::string& levelName);
  void OnLoadOperationComplete(mb::SceneOperation& op);
  const std::string* SceneOf(int level) const;

  // Scene-set: the built-in level list (used when the remote list names none of our scenes).
  std::vector<std::string> _sceneNamesA;
  std::vector<std::string> _sceneNames;
  int _currentLevel = 0;
  std::vector<std::shared_ptr<mb::SceneOperation>> _loadOperations;
  std::vector<LevelData> _dataList;
  std::string _listJson;  // the stored list's text, built in place by each save
  bool _isLoading = true;
};

}  // namespace mallowby
