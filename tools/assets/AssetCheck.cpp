#include "tools/assets/AssetCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/EngineTypes.h"
#include "engine/core/Assets.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/Serialization.h"
#include "engine/core/World.h"
#include "game/GameTypes.h"
#include "game/platform/AtomicFile.h"
#include "tools/assets/LevelCheck.h"

namespace mb::assets {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSceneSuffix = ".scene.json";
constexpr std::string_view kPrefabSuffix = ".prefab.json";
// The loader refuses deeper nesting itself; the walk below only needs to stop somewhere.
constexpr int kMaxWalkDepth = 64;

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string Problem(const std::string& file, const std::string& path, const std::string& message) {
  return "[Assets] " + file + " " + (path.empty() ? "/" : path) + ": " + message;
}

struct FileCheck {
  AssetFile file;
  std::string text;
  nlohmann::json doc;
  std::vector<std::string> problems;
  std::set<std::string> referencePaths;                        // JSON paths of object references
  std::vector<std::pair<std::string, std::string>> instances;  // prefab name, JSON path
  enum class State { Unchecked, Checking, Passed, Failed } state = State::Unchecked;
};

// Reads field values the way the loader does, but records every rejection instead of stopping at the
// first, and notes where references are instead of resolving them.
class RecordingFieldContext final : public FieldContext {
 public:
  RecordingFieldContext(FileCheck& check, AssetRegistry& assets) : _check(check), _assets(assets) {}
  bool Fail(const std::string& path, const std::string& message) override {
    _check.problems.push_back(Problem(_check.file.path, path, message));
    return false;
  }
  void DeferReference(std::string, std::string jsonPath, std::function<bool(GameObject*)>) override {
    _check.referencePaths.insert(std::move(jsonPath));
  }
  Prefab LoadPrefab(const std::string& name) override {
    std::string ignored;  // a prefab file that does not parse is reported by its own check
    auto asset = _assets.LoadPrefab(name, ignored);
    return asset ? Prefab(asset) : Prefab();
  }

 private:
  FileCheck& _check;
  AssetRegistry& _assets;
};

class Checker {
 public:
  explicit Checker(std::string root) : _root(std::move(root)), _assets(_root) {}

  CheckReport Run() {
    CheckReport report;
    MemorySink sink;  // what the registry and the layer table log (duplicate names, bad layer file)
    std::vector<std::string> strays;
    std::vector<std::string> levelProblems;
    {
      ScopedLogSink scoped(sink);
      for (const AssetFile& f : ListAssetFiles(_root, &strays)) {
        auto check = std::make_unique<FileCheck>();
        check->file = f;
        if (!f.isScene && !_prefabs.count(f.name)) _prefabs[f.name] = check.get();
        _files.push_back(std::move(check));
      }
      for (auto& f : _files) Check(*f);
      std::vector<AssetFile> files;
      std::set<std::string> passed;
      for (const auto& f : _files) {
        files.push_back(f->file);
        if (f->state == FileCheck::State::Passed) passed.insert(f->file.path);
      }
      // Levels are measured only once every file builds: a level's own problems come after those.
      levelProblems = CheckLevels(_root, files, [&](const std::string& path) { return passed.count(path) > 0; });
    }
    std::set<std::string> seen;
    auto add = [&](const std::string& line) {
      if (seen.insert(line).second) report.problems.push_back(line);
    };
    // A mistyped folder must not pass as a clean one.
    if (_files.empty() && strays.empty()) add("[Assets] " + _root + ": no scene or prefab files");
    for (const auto& e : sink.Entries())
      if (e.level >= LogLevel::Warning) add(e.line);
    for (const std::string& s : strays)
      add("[Assets] " + s + ": not named <Name>.scene.json or <Name>.prefab.json, so the game never loads it");
    for (const auto& f : _files)
      for (const std::string& p : f->problems) add(p);
    for (const std::string& p : levelProblems) add(p);
    report.files = _files.size();
    return report;
  }

 private:
  void Check(FileCheck& f) {
    if (f.state != FileCheck::State::Unchecked) return;
    f.state = FileCheck::State::Checking;
    bool prefabsPassed = true;
    if (Parse(f)) {
      Walk(f);
      for (const auto& [name, path] : f.instances) {
        auto it = _prefabs.find(name);
        if (it == _prefabs.end()) {
          f.problems.push_back(Problem(f.file.path, path, "unknown prefab \"" + name + "\""));
          continue;
        }
        FileCheck& prefab = *it->second;
        if (prefab.state == FileCheck::State::Checking) {
          f.problems.push_back(Problem(f.file.path, path, "prefab \"" + name + "\" contains this prefab in turn"));
          continue;
        }
        Check(prefab);
        prefabsPassed = prefabsPassed && prefab.state == FileCheck::State::Passed;
      }
      if (f.problems.empty() && prefabsPassed) Load(f);
    }
    f.state = f.problems.empty() && prefabsPassed ? FileCheck::State::Passed : FileCheck::State::Failed;
  }

  bool Parse(FileCheck& f) {
    std::string error;
    if (mallowby::ReadWholeFile(f.file.path, kMaxAssetBytes, f.text, error) != mallowby::ReadStatus::Ok) {
      f.problems.push_back("[Assets] Unable to read " + f.file.path + (error.empty() ? "" : ": " + error));
      return false;
    }
    try {
      f.doc = nlohmann::json::parse(f.text);
    } catch (const nlohmann::json::parse_error& e) {
      std::string what = e.what();
      size_t tagEnd = what.find("] ");
      f.problems.push_back(Problem(
          f.file.path, "", "not valid JSON (" + (tagEnd == std::string::npos ? what : what.substr(tagEnd + 2)) + ")"));
      return false;
    }
    if (!f.doc.is_object()) {
      f.problems.push_back(Problem(f.file.path, "", "expected a JSON object"));
      return false;
    }
    return true;
  }

  // ---- 1: without the loader ----
  void Walk(FileCheck& f) {
    RecordingFieldContext ctx(f, _assets);
    JsonView root(&f.doc, "");
    if (!f.file.isScene) {
      WalkEntry(root, f, ctx, 0);
      return;
    }
    JsonView objects = root.Get("objects");
    if (!objects.IsArray()) return;
    for (size_t i = 0; i < objects.Size(); ++i) WalkEntry(objects.At(i), f, ctx, 0);
  }

  // Shapes the loader rejects (a component that is not an object, children that are not an array)
  // are left to it: its message is the better one.
  void WalkEntry(const JsonView& entry, FileCheck& f, RecordingFieldContext& ctx, int depth) {
    if (!entry.IsObject() || depth > kMaxWalkDepth) return;
    if (JsonView prefab = entry.Get("prefab"); prefab.IsString())
      f.instances.emplace_back(prefab.AsString(), prefab.Path());
    if (JsonView overrides = entry.Get("overrides"); overrides.IsArray())
      for (size_t i = 0; i < overrides.Size(); ++i) WalkComponents(overrides.At(i).Get("components"), ctx);
    WalkComponents(entry.Get("components"), ctx);
    if (JsonView children = entry.Get("children"); children.IsArray())
      for (size_t i = 0; i < children.Size(); ++i) WalkEntry(children.At(i), f, ctx, depth + 1);
  }

  void WalkComponents(const JsonView& list, RecordingFieldContext& ctx) {
    if (!list.IsArray()) return;
    for (size_t i = 0; i < list.Size(); ++i) {
      JsonView c = list.At(i);
      JsonView type = c.Get("type");
      if (!type.IsString()) continue;
      const TypeInfo* info = ComponentRegistry::Instance().Find(type.AsString());
      if (!info) {
        ctx.Fail(type.Path(), "unknown component type \"" + type.AsString() + "\"");
        continue;
      }
      // Field readers only fill members, so a component outside any world can take them.
      std::unique_ptr<Component> scratch = info->create();
      c.ForEachMember([&](const std::string& key, const JsonView& value) {
        if (key == "type" || key == "enabled") return;
        if (const FieldInfo* field = info->FindField(key))
          field->read(*scratch, value, ctx);
        else
          ctx.Fail(value.Path(), "unknown field \"" + key + "\" on " + info->name);
      });
    }
  }

  // ---- 2: the real loader ----
  void Load(FileCheck& f) {
    nlohmann::json doc = f.doc;
    std::set<std::string> emptied;
    for (;;) {
      std::string error = LoadOnce(f, doc.dump());
      if (error.empty()) return;
      std::string path = PathOf(error, f.file.path);
      // Emptying a reference the reader insists on (a button's target) fails at the same place:
      // that line is ours, not the author's.
      if (emptied.count(path)) return;
      f.problems.push_back(error);
      if (!f.referencePaths.count(path)) return;
      emptied.insert(path);
      doc[nlohmann::json::json_pointer(path)] = nullptr;
    }
  }

  // The loader's error for `text` as the content of `f`, or an empty string when it builds.
  std::string LoadOnce(const FileCheck& f, const std::string& text) {
    std::string error;
    auto parsed = ParseAsset(f.file.path, text, error);
    if (!parsed) return error;
    World world(_root);
    LoadLayerSettings(world);
    SceneAsset asset;
    asset.name = f.file.name;
    asset.file = f.file.path;
    asset.parsed = parsed;
    if (!f.file.isScene) {
      // A prefab is built as the only object of a scene, which, unlike instantiating it, wakes
      // nothing: no game code runs.
      world.Assets().AddPrefabText(f.file.name, text);
      nlohmann::json instance = {{"prefab", f.file.name}};
      nlohmann::json wrapper = {{"objects", nlohmann::json::array({instance})}};
      asset.parsed = ParseAsset(f.file.path, wrapper.dump(), error);
    }
    Scene* scene = world.CreateScene(f.file.name);
    if (InstantiateScene(world, asset, *scene, error)) return {};
    // The in-memory copy stands for the file itself.
    const std::string memoryName = "memory:" + f.file.name;
    if (size_t at = error.find(memoryName); at != std::string::npos) error.replace(at, memoryName.size(), f.file.path);
    return error;
  }

  // The JSON path of a loader error line about `file`, or an empty string.
  static std::string PathOf(const std::string& error, const std::string& file) {
    const std::string head = "[Assets] " + file + " ";
    if (error.rfind(head, 0) != 0) return {};
    size_t end = error.find(": ", head.size());
    return end == std::string::npos ? std::string() : error.substr(head.size(), end - head.size());
  }

  std::string _root;
  AssetRegistry _assets;
  std::vector<std::unique_ptr<FileCheck>> _files;
  std::map<std::string, FileCheck*> _prefabs;  // by name; the first file of a name wins
};

}  // namespace

std::vector<AssetFile> ListAssetFiles(const std::string& root, std::vector<std::string>* strays) {
  std::vector<AssetFile> out;
  std::error_code ec;
  for (const char* sub : {"scenes", "prefabs"}) {
    const bool scenes = std::string_view(sub) == "scenes";
    const std::string_view suffix = scenes ? kSceneSuffix : kPrefabSuffix;
    fs::path dir = fs::path(root) / sub;
    if (!fs::is_directory(dir, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string fileName = it->path().filename().string();
      if (EndsWith(fileName, suffix))
        out.push_back({scenes, fileName.substr(0, fileName.size() - suffix.size()), it->path().string()});
      else if (strays && EndsWith(fileName, ".json"))
        strays->push_back(it->path().string());
    }
  }
  std::sort(out.begin(), out.end(), [](const AssetFile& a, const AssetFile& b) { return a.path < b.path; });
  if (strays) std::sort(strays->begin(), strays->end());
  return out;
}

void RegisterComponentTypes() {
  // The two catalogues alone: a type a file uses but neither list names fails the check.
  RegisterEngineTypes();
  mallowby::RegisterGameTypes();
}

CheckReport CheckAssets(const std::string& root) {
  RegisterComponentTypes();
  return Checker(root).Run();
}

}  // namespace mb::assets
