/*
 * Maps scene and prefab names to their JSON sources and turns them into parsed assets on demand.
 * The constructor indexes the files without reading them; the first load of a name reads, parses
 * and caches it, and later loads share that result. Loading also pulls in the prefabs the asset
 * names, recursively. The mutex guards the maps only: reading and parsing work on a copied entry
 * with the lock released. Text added from memory replaces the source of that name and drops its
 * cached asset.
 */
#include "engine/core/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/PrefabTemplate.h"
#include "engine/core/SceneLoader.h"

namespace mb {

PrefabAsset::PrefabAsset() = default;
PrefabAsset::~PrefabAsset() = default;

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kSceneSuffix = ".scene.json";
constexpr std::string_view kPrefabSuffix = ".prefab.json";
// A scene or prefab file larger than this is refused rather than parsed.
constexpr uintmax_t kMaxAssetBytes = 64ull << 20;

bool EndsWith(std::string_view s, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap around for a string shorter than
  // the suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
}  // namespace

// An empty root or a missing subdirectory just leaves the index empty, ready for text added from
// memory. The error_code overloads report filesystem errors without throwing; a failed step ends
// that directory's scan and keeps what was found so far.
AssetRegistry::AssetRegistry(std::string root) : _root(std::move(root)) {
  if (_root.empty()) return;
  std::error_code ec;
  auto scan = [&](const char* sub, std::string_view suffix, auto& into) {
    fs::path dir = fs::path(_root) / sub;
    if (!fs::is_directory(dir, ec)) return;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string fileName = it->path().filename().string();
      if (!EndsWith(fileName, suffix)) continue;
      std::string name = fileName.substr(0, fileName.size() - suffix.size());
      // Subfolders are not part of the name: a/Intro.scene.json and b/Intro.scene.json both give
      // "Intro". The first one visited stays, and the iterator's order is unspecified.
      if (into.count(name)) {
        Log::Warning("[Assets] Two files define \"" + name + "\"; using " + into[name].file);
        continue;
      }
      into[name] = Entry{it->path().string(), {}, false};
    }
  };
  scan("scenes", kSceneSuffix, _sceneFiles);
  scan("prefabs", kPrefabSuffix, _prefabFiles);
}

AssetRegistry::~AssetRegistry() = default;

bool AssetRegistry::HasScene(std::string_view name) const {
  std::lock_guard lock(_mutex);
  return _sceneFiles.find(name) != _sceneFiles.end();
}

bool AssetRegistry::HasPrefab(std::string_view name) const {
  std::lock_guard lock(_mutex);
  return _prefabFiles.find(name) != _prefabFiles.end();
}

std::vector<std::string> AssetRegistry::SceneNames() const {
  std::lock_guard lock(_mutex);
  std::vector<std::string> out;
  for (const auto& [name, e] : _sceneFiles) out.push_back(name);
  return out;
}

// Touches no shared state, so callers pass their own copy of the entry and need no lock. On false,
// `error` holds the reason.
bool AssetRegistry::ReadEntry(const Entry& e, std::string& text, std::string& error) const {
  if (e.inMemory) {
    text = e.text;
    return true;
  }
  std::error_code ec;
  uintmax_t size = fs::file_size(e.file, ec);
  if (ec) {
    error = "[Assets] Unable to read " + e.file + ": " + ec.message();
    return false;
  }
  if (size > kMaxAssetBytes) {
    error = "[Assets] " + e.file + " is too large (" + std::to_string(size) + " bytes)";
    return false;
  }
  std::ifstream in(e.file, std::ios::binary);
  if (!in) {
    error = "[Assets] Unable to open " + e.file;
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  text = ss.str();
  return true;
}

// Failures are not cached, so the next call tries again. When two threads load the same scene at
// once, both may parse it and the later one stays in the cache.
std::shared_ptr<const SceneAsset> AssetRegistry::LoadScene(const std::string& name, std::string& error) {
  Entry entry;
  {
    std::lock_guard lock(_mutex);
    if (auto it = _scenes.find(name); it != _scenes.end()) return it->second;
    auto f = _sceneFiles.find(name);
    if (f == _sceneFiles.end()) {
      error = "[Assets] Unknown scene \"" + name + "\"";
      return nullptr;
    }
    entry = f->second;
  }
  std::string text;
  if (!ReadEntry(entry, text, error)) return nullptr;
  auto parsed = ParseAsset(entry.file, text, error);
  if (!parsed) return nullptr;
  // A prefab that fails to load here does not fail the scene.
  PreloadPrefabsOf(*parsed);
  auto asset = std::make_shared<SceneAsset>();
  asset->name = name;
  asset->file = entry.file;
  asset->parsed = parsed;
  std::lock_guard lock(_mutex);
  _scenes[name] = asset;
  return asset;
}

std::shared_ptr<const PrefabAsset> AssetRegistry::LoadPrefab(const std::string& name, std::string& error) {
  Entry entry;
  {
    std::lock_guard lock(_mutex);
    if (auto it = _prefabs.find(name); it != _prefabs.end()) return it->second;
    auto f = _prefabFiles.find(name);
    if (f == _prefabFiles.end()) {
      error = "[Assets] Unknown prefab \"" + name + "\"";
      return nullptr;
    }
    entry = f->second;
  }
  std::string text;
  if (!ReadEntry(entry, text, error)) return nullptr;
  auto parsed = ParseAsset(entry.file, text, error);
  if (!parsed) return nullptr;
  auto asset = std::make_shared<PrefabAsset>();
  asset->name = name;
  asset->file = entry.file;
  asset->parsed = parsed;
  {
    std::lock_guard lock(_mutex);
    // emplace keeps an asset that another thread stored meanwhile, and this call then returns that
    // one and discards its own.
    auto [it, inserted] = _prefabs.emplace(name, asset);
    if (!inserted) return it->second;
  }
  // Must follow the insert: if A contains B and B contains A, preloading B finds A already cached
  // and stops. Preloading first would recurse without end.
  PreloadPrefabsOf(*parsed);
  return asset;
}

void AssetRegistry::PreloadPrefabsOf(const ParsedAsset& parsed) {
  for (const std::string& n : PrefabNamesOf(parsed)) {
    std::string ignored;  // reported when the instantiation meets it
    {
      // The lock ends with this block because LoadPrefab takes the same mutex itself.
      std::lock_guard lock(_mutex);
      if (_prefabs.count(n)) continue;
    }
    LoadPrefab(n, ignored);
  }
}

// Assets already handed out live on through their shared_ptr with the old content; only the next
// LoadScene sees the new text.
void AssetRegistry::AddSceneText(const std::string& name, std::string jsonText) {
  std::lock_guard lock(_mutex);
  _sceneFiles[name] = Entry{"memory:" + name, std::move(jsonText), true};
  _scenes.erase(name);
}

void AssetRegistry::AddPrefabText(const std::string& name, std::string jsonText) {
  std::lock_guard lock(_mutex);
  _prefabFiles[name] = Entry{"memory:" + name, std::move(jsonText), true};
  // Drops this prefab alone; cached scenes and prefabs that name it stay cached.
  _prefabs.erase(name);
}

}  // namespace mb
