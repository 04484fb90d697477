// Checking every scene and prefab file of an asset folder against the real loader and component
// registry, reporting each problem as one line that names the file and the JSON path.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mb::assets {

// A scene or prefab is a few hundred kilobytes at most; anything larger is not one of ours.
constexpr size_t kMaxAssetBytes = 16u << 20;

struct AssetFile {
  bool isScene = false;
  std::string name;  // the name the game loads it by: the file name without .scene.json / .prefab.json
  std::string path;
};

// Every <root>/scenes/**/*.scene.json and <root>/prefabs/**/*.prefab.json, sorted by path. Other
// .json files in those folders, which the game never loads, go to `strays` when given.
std::vector<AssetFile> ListAssetFiles(const std::string& root, std::vector<std::string>* strays = nullptr);

// The component types a file may name, registered once before the first check.
void RegisterComponentTypes();

struct CheckReport {
  size_t files = 0;
  std::vector<std::string> problems;  // "[Assets] <file> <json path>: <message>", in file order
};

// Per file, in this order:
//   1. without the loader: every unregistered component type, unknown field, field value its reader
//      rejects and prefab (instance or prefab field) that no file defines;
//   2. only when 1 found nothing and every prefab the file instantiates passed: the real loader
//      builds the file (references, overrides, layers, entries). A bad reference is reported and
//      left empty for another try, so every bad reference gets its line; any other loader error
//      ends the file's check.
CheckReport CheckAssets(const std::string& root);

}  // namespace mb::assets
