// Level scenes and level records.
#include "game/core/LevelManager.h"

#include <algorithm>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/World.h"
#include "game/core/CoinLedger.h"
#include "game/core/PlayManager.h"
#include "game/core/ScreenRouter.h"
#include "game/persistence/RemoteSettings.h"
#include "game/persistence/SaveData.h"

namespace mallowby {

// Keeps the level list, the current index and the level records in step with the loaded scene and
// the save store. Awake builds the list before it reads the stored index and records; Start then
// follows the play state and loads the first scene. A level change unloads by the old index, moves
// and stores the index, then loads by name, and a load finished during Loading brings the game to
// Menu. List and records can differ in length, so an index is checked against the one it is used
// on.
void LevelManager::Describe(mb::TypeBuilder<LevelManager>& t) {
  t.Field("sceneNamesA", &LevelManager::_sceneNamesA);
}

namespace {
constexpr const char* kManagerScene = "Manager";
}  // namespace

// Also runs on each next or pick, so remote names that have arrived since then take effect. The
// list may change length here while _dataList keeps its own, so callers look the level up again
// afterwards.
void LevelManager::SetSceneNames() {
  mb::World& world = GetWorld();
  // A remote list may only name level scenes of our own registry, never the boot or manager scene.
  _sceneNames = RemoteSettings::SceneNames(
      [&world](const std::string& name) { return RemoteSettings::IsLevelScene(world.Assets(), name); },
      _sceneNamesA);
  RemoteSettings::Client().GetInt("level_pattern", 0);  // read, and without effect
  if (_sceneNames.empty()) mb::Log::Error("[LevelManager] The level list is empty; no level can load");
}

// Needs _sceneNames filled first, because the records are padded to its length: 3 stored records
// and 5 scenes give 5 records, while 7 stored records stay 7.
void LevelManager::ReadStoredData() {
  _dataList.clear();
  if (auto text = SaveData::Savedatabase().GetJsonString("LevelDataList")) {
    std::string error;
    if (!LevelData::ListFromJson(*text, _dataList, error)) {
      mb::Log::Error("[LevelManager] Stored \"LevelDataList\" is unreadable (" + error + "); starting fresh records");
      // Drops anything the parse added before it failed, so the padding below starts from an empty
      // list.
      _dataList.clear();
    }
  }
  for (size_t i = 0; i < _dataList.size(); ++i) {
    // Corrects the record in memory only; the corrected values reach the store when the list is
    // next saved.
    const std::string changes = _dataList[i].ClampToBounds();
    if (!changes.empty())
      mb::Log::Warning("[LevelManager] Stored \"LevelDataList\" record " + std::to_string(i) +
                       " is out of bounds; read " + changes);
  }
  while (_dataList.size() < _sceneNames.size()) _dataList.emplace_back();
  // Room for the list's text with every record at its longest, so the end-of-run save builds it in
  // place.
  _listJson.reserve(_dataList.size() * 96 + 32);
  // A new player's first run stores the list for the first time: its room in the store is made now.
  SaveData::Savedatabase().PrepareKey("LevelDataList", _listJson.capacity());
}

void LevelManager::Awake() {
  Singleton::Awake();
  // An instance that is not the singleton stops here, before it can touch the stored level.
  if (Instance() != this) return;
  SetSceneNames();
  _currentLevel = SaveData::GetInt("CurrentLevel", 0);
  ReadStoredData();
  // A stored 7 with 5 scenes becomes 0, and the 0 is written back. With an empty list every stored
  // value ends here.
  if (_currentLevel < 0 || static_cast<size_t>(_currentLevel) >= _sceneNames.size()) {
    mb::Log::Warning("[LevelManager] Stored level " + std::to_string(_currentLevel) +
                     " is not in the level list; starting at level 0");
    _currentLevel = 0;
    SaveData::SetInt("CurrentLevel", 0);
  }
}

void LevelManager::Start() {
  if (Instance() != this) return;
  if (auto* pm = PlayManager::Instance()) {
    pm->OnGameStateChanged()
        .Subscribe([this](const State& s) {
          mb::Log::Info(std::string("State: ") + GameStateName(s.CurrentGameState));
          // The flag starts true, so the first load ends in Menu even if no Loading state was
          // published before it.
          _isLoading = s.CurrentGameState == GameState::Loading;
        })
        .AddTo(*this);
  }
  // A level scene opened beside "Manager" (a development start) becomes the current level.
  std::string levelName;
  // The names are copied first, so the unloads below do not run while the world's own scene list
  // is being walked.
  std::vector<std::string> open;
  for (const auto& scene : GetWorld().LoadedScenes())
    if (scene->Name() != kManagerScene && scene.get() != GetWorld().SurviveSceneIfAny()) open.push_back(scene->Name());
  // Every open level scene is unloaded; the last one's name stays in levelName and is loaded again
  // below, this time as a tracked operation. A name outside the list leaves the stored index as it
  // is.
  for (const std::string& name : open) {
    levelName = name;
    for (size_t i = 0; i < _dataList.size() && i < _sceneNames.size(); ++i)
      if (_sceneNames[i] == levelName) _currentLevel = static_cast<int>(i);
    UnloadLevel(levelName);
  }
  if (levelName.empty()) {
    const std::string* current = SceneOf(_currentLevel);
    if (!current) return;
    levelName = *current;
  }
  LoadLevel(levelName);
}

void LevelManager::Update() {
  // New loads are appended, so the front is the oldest. Outside Loading the value stays where it
  // last was.
  if (!_loadOperations.empty() && _isLoading) LoadingProgress = _loadOperations.front()->Progress();
}

// The result points into _sceneNames, so it must not be kept across SetSceneNames, which replaces
// the list.
const std::string* LevelManager::SceneOf(int level) const {
  if (level < 0 || static_cast<size_t>(level) >= _sceneNames.size()) {
    mb::Log::Error("[LevelManager] Level " + std::to_string(level) + " is not in the level list");
    return nullptr;
  }
  return &_sceneNames[static_cast<size_t>(level)];
}

void LevelManager::LoadLevel(const std::string& levelName) {
  auto op = GetWorld().Scenes().LoadSceneAsync(levelName, mb::LoadSceneMode::Additive);
  if (!op) {
    mb::Log::Error("[GameManager] Unable to load level " + levelName);
    const std::string* first = _sceneNames.empty() ? nullptr : &_sceneNames[0];
    // Ends the fallback: once level 0 has itself been refused there is nothing left to try.
    // Without this test the call below would repeat itself forever.
    if (!first || (*first == levelName && _currentLevel == 0)) return;
    _currentLevel = 0;
    SaveData::SetInt("CurrentLevel", 0);
    LoadLevel(*first);
    return;
  }
  // The callback can run after this component is gone, so it holds a Ref and asks it again instead
  // of capturing this.
  mb::Ref<LevelManager> self(this);
  op->OnCompleted([self](mb::SceneOperation& done) {
    if (LevelManager* lm = self.Get()) lm->OnLoadOperationComplete(done);
  });
  _loadOperations.push_back(std::move(op));
}

void LevelManager::UnloadLevel(const std::string& levelName) {
  auto op = GetWorld().Scenes().UnloadSceneAsync(levelName);
  if (!op) {
    mb::Log::Error("[GameManager] Unable to unload level " + levelName);
    return;
  }
  op->OnCompleted([](mb::SceneOperation& done) {
    if (done.Succeeded()) mb::Log::Info("Unload Complete");
  });
}

void LevelManager::OnLoadOperationComplete(mb::SceneOperation& op) {
  // Matches by address, since the same scene name can be in flight more than once.
  std::erase_if(_loadOperations, [&op](const std::shared_ptr<mb::SceneOperation>& o) { return o.get() == &op; });
  if (!op.Succeeded()) mb::Log::Error("[LevelManager] Level scene \"" + op.SceneName() + "\" failed to load");
  // A reload outside Loading, such as the one in PlayManager::RetryForAd, must not throw the game
  // back to Menu.
  if (_isLoading)
    if (auto* pm = PlayManager::Instance()) pm->UpdateState(GameState::Menu);
  mb::Log::Info("Load Complete");
}

void LevelManager::UnloadCurrentLevel() {
  if (const std::string* name = SceneOf(_currentLevel)) UnloadLevel(*name);
}

void LevelManager::LoadNextLevel() {
  // Must come first: the scene to unload is found through the old index and the old list.
  UnloadCurrentLevel();
  // After the last record the game starts again at the first level, with every record kept.
  _currentLevel = _currentLevel + 1;
  // With 5 records, level 4 moves to 5 and wraps to 0. The scene list is checked separately below,
  // after its refresh.
  if (static_cast<size_t>(_currentLevel) >= _dataList.size()) _currentLevel = 0;
  SetSceneNames();
  // Records kept from a longer, earlier list can point past the list in use: start again at 0.
  if (static_cast<size_t>(_currentLevel) >= _sceneNames.size() && _currentLevel != 0) {
    mb::Log::Warning("[LevelManager] Level " + std::to_string(_currentLevel) +
                     " is past the level list; going on with level 0");
    _currentLevel = 0;
  }
  SaveData::SetInt("CurrentLevel", _currentLevel);
  if (const std::string* name = SceneOf(_currentLevel)) LoadLevel(*name);
}

void LevelManager::LoadLevel(int num) {
  // Checked before the unload, so a bad number leaves the level on screen alone.
  if (!SceneOf(num)) return;
  UnloadCurrentLevel();
  _currentLevel = num;
  SaveData::SetInt("CurrentLevel", num);
  SetSceneNames();
  if (const std::string* name = SceneOf(num)) LoadLevel(*name);
}

void LevelManager::LoadCurrentLevel() {
  UnloadCurrentLevel();
  if (const std::string* name = SceneOf(_currentLevel)) LoadLevel(*name);
}

void LevelManager::Save(const LevelData& currentData) {
  if (_currentLevel < 0 || static_cast<size_t>(_currentLevel) >= _dataList.size()) {
    mb::Log::Error("[LevelManager] No record for level " + std::to_string(_currentLevel) + "; the run is not stored");
    return;
  }
  // Merges into the record instead of replacing it, so the outcome also depends on earlier runs of
  // the level.
  _dataList[static_cast<size_t>(_currentLevel)].Merge(currentData);
  LevelData::WriteListJson(_dataList, _listJson);
  SaveData::Savedatabase().AssignJsonString("LevelDataList", _listJson);
  // Reads the balance at this moment, so a bonus has to be credited before Save is called.
  if (auto* coins = GetWorld().Get<CoinLedger>()) SaveData::SetInt("OwnedCoin", coins->Balance());
  SaveData::Save();
}

void LevelManager::CompleteAll() {
  for (LevelData& d : _dataList) {
    // Starts from an empty record, so nothing of the earlier runs is left beside the values set
    // here.
    d = LevelData{};
    d.isCleared = true;
    d.star = 3;
    d.mileage = 100;
    d.coin = 100;
  }
  SaveData::Savedatabase().SetJsonString("LevelDataList", LevelData::ListToJson(_dataList));
  SaveData::Save();
  LoadCurrentLevel();
  if (auto* screens = GetWorld().Get<ScreenRouter>()) screens->ShowHomeUI();
}

void LevelManager::Clear() {
  _dataList.clear();
  SaveData::Clear();
  ReadStoredData();
  // _currentLevel still names the scene on screen, and LoadLevel unloads by it before moving to 0.
  // Resetting the index earlier would unload the wrong scene.
  LoadLevel(0);
  if (auto* screens = GetWorld().Get<ScreenRouter>()) screens->ShowHomeUI();
}

}  // namespace mallowby
