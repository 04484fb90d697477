// mallowby-save: prints a save file's JSON, or writes a save file from JSON (support and testing).
//
//   mallowby-save print FILE [--settings build.json]
//   mallowby-save write FILE JSONFILE [--settings build.json]    JSON: {"keys":[...],"values":[...]}
// The cipher key and IV come from the build settings file (default: the source tree's).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/persistence/SaveData.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  mb::Log::SetStderrLevel(mb::LogLevel::Warning);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string settingsPath = MB_SOURCE_ASSET_DIR "/settings/build.json";
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--settings") {
      settingsPath = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  if (args.size() < 2 || (args[0] == "write" && args.size() < 3) || (args[0] != "print" && args[0] != "write")) {
    std::cerr << "usage: mallowby-save print FILE [--settings build.json]\n"
                 "       mallowby-save write FILE JSONFILE [--settings build.json]\n";
    return 2;
  }
  mb::Settings settings;
  std::string error;
  if (!settings.LoadFile(settingsPath, error)) {
    std::cerr << error << "\n";
    return 2;
  }
  mallowby::Crypt crypt(settings.GetString("cipherKey"), settings.GetString("cipherIv"));
  fs::path file = fs::absolute(args[1]);
  std::string dir = file.parent_path().string() + "/";
  mallowby::SaveDataBase store(dir, file.filename().string(), crypt);
  if (args[0] == "print") {
    std::cout << nlohmann::json::parse(store.GetDictionaryJsonString()).dump(2) << "\n";
    return 0;
  }
  std::ifstream in(args[2]);
  std::stringstream ss;
  ss << in.rdbuf();
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j["keys"].is_array() || !j["values"].is_array() ||
      j["keys"].size() != j["values"].size()) {
    std::cerr << args[2] << ": expected {\"keys\":[...],\"values\":[...]} of equal length\n";
    return 2;
  }
  store.Clear();
  for (size_t i = 0; i < j["keys"].size(); ++i) {
    if (!j["keys"][i].is_string() || !j["values"][i].is_string() || j["keys"][i].get<std::string>().empty()) {
      std::cerr << args[2] << ": keys must be non-empty strings and values strings\n";
      return 2;
    }
    store.SetString(j["keys"][i].get<std::string>(), j["values"][i].get<std::string>());
  }
  return store.Save() ? 0 : 1;
}
