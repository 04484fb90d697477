// The asset registry: scene files (<root>/scenes/**/<Name>.scene.json) and prefab files
// (<root>/prefabs/**/<Name>.prefab.json) by name, parsed once and cached. Thread-safe, so that scene
// files can be parsed by a background loader.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace mb {

// A parsed object description (a prefab file, or a scene file's list of root objects).
class ParsedAsset;

class PrefabTemplate;

class PrefabAsset {
 public:
  PrefabAsset();
  ~PrefabAsset();
  std::string name;
  std::string file;
  std::shared_ptr<const ParsedAsset> parsed;
  // The file compiled for instantiation (engine/core/PrefabTemplate.h), on the main thread at the
  // first instantiation; `templateRefused` when it does not compile (the JSON loader then reports
  // the problem at each instantiation).
  mutable std::unique_ptr<PrefabTemplate> compiled;
  mutable bool templateRefused = false;
};

class SceneAsset {
 public:
  std::string name;
  std::string file;
  std::shared_ptr<const ParsedAsset> parsed;
};

class AssetRegistry {
 public:
  // Scans `root` (may be empty: a registry of in-memory assets only).
  explicit AssetRegistry(std::string root);
  ~AssetRegistry();
  const std::string& Root() const { return _root; }

  bool HasScene(std::string_view name) const;
  bool HasPrefab(std::string_view name) const;
  std::vector<std::string> SceneNames() const;

  // Parsed and cached on first use; null and `error` set when the file cannot be read or parsed.
  std::shared_ptr<const SceneAsset> LoadScene(const std::string& name, std::string& error);
  std::shared_ptr<const PrefabAsset> LoadPrefab(const std::string& name, std::string& error);
  // Parses every prefab a scene or prefab names, so instantiation does no file work.
  void PreloadPrefabsOf(const ParsedAsset& parsed);

  // In-memory files (tests, generated content). Replace any file of the same name.
  void AddSceneText(const std::string& name, std::string jsonText);
  void AddPrefabText(const std::string& name, std::string jsonText);

 private:
  struct Entry {
    std::string file;   // path on disk, or "memory:<name>"
    std::string text;   // in-memory content
    bool inMemory = false;
  };
  bool ReadEntry(const Entry& e, std::string& text, std::string& error) const;

  std::string _root;
  mutable std::mutex _mutex;
  std::map<std::string, Entry, std::less<>> _sceneFiles;
  std::map<std::string, Entry, std::less<>> _prefabFiles;
  std::map<std::string, std::shared_ptr<const SceneAsset>, std::less<>> _scenes;
  std::map<std::string, std::shared_ptr<const PrefabAsset>, std::less<>> _prefabs;
};

}  // namespace mb
