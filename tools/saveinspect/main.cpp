// mallowby-save: prints a save file's JSON, or writes a save file from JSON (support and testing).
//
//   mallowby-save print FILE [--settings build.json]
//   mallowby-save write FILE JSONFILE [--force] [--settings build.json]    JSON: {"keys":[...],"values":[...]}
// The cipher key and IV come from the build settings file (default: the source tree's).
//
// `print` only reads: a damaged file is reported (one line, exit 1) and left exactly as it is, for
// the person who asked to look at it. `write` keeps the file it replaces as "<file>.bak", and refuses
// to replace a file it cannot decode unless given --force.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "game/persistence/SaveData.h"
#include "game/platform/AtomicFile.h"

namespace fs = std::filesystem;
using mallowby::ReadStatus;
using mallowby::SaveDecode;
using mallowby::SaveEntries;

namespace {

constexpr size_t kMaxBytes = 16u << 20;

int Fail(const std::string& line, int code = 1) {
  std::cerr << "mallowby-save: " << line << "\n";
  return code;
}

// The outcome of reading and decoding one save file, without touching it.
struct Inspection {
  enum { Missing, CannotRead, Undecodable, Good } kind = Missing;
  std::string problem;  // one line naming what failed
  SaveEntries entries;
};

Inspection Inspect(const mallowby::Crypt& crypt, const std::string& file) {
  Inspection r;
  std::string text, error;
  switch (mallowby::ReadWholeFile(file, kMaxBytes, text, error)) {
    case ReadStatus::Missing:
      r.problem = "cannot read " + file + ": it does not exist";
      return r;
    case ReadStatus::Failed:
    case ReadStatus::TooLarge:
      r.kind = Inspection::CannotRead;
      r.problem = "cannot read " + file + ": " + error;
      return r;
    case ReadStatus::Ok:
      break;
  }
  std::string reason;
  switch (mallowby::DecodeSaveText(crypt, text, r.entries, reason)) {
    case SaveDecode::Ok:
      r.kind = Inspection::Good;
      return r;
    case SaveDecode::Empty:
      r.problem = "not a save document: " + file + " holds nothing";
      break;
    case SaveDecode::Damaged:
      r.problem = file + ": " + reason;  // the reason starts with the layer that failed
      break;
  }
  r.kind = Inspection::Undecodable;
  return r;
}

int Print(const mallowby::Crypt& crypt, const std::string& file) {
  Inspection in = Inspect(crypt, file);
  if (in.kind != Inspection::Good) return Fail(in.problem);
  std::cout << nlohmann::json::parse(mallowby::SaveDictionaryJson(in.entries)).dump(2) << "\n";
  return 0;
}

int Write(const mallowby::Crypt& crypt, const std::string& file, const std::string& jsonFile, bool force) {
  std::string text, error;
  if (mallowby::ReadWholeFile(jsonFile, kMaxBytes, text, error) != ReadStatus::Ok)
    return Fail("cannot read " + jsonFile + (error.empty() ? ": it does not exist" : ": " + error), 2);
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("keys") || !j.contains("values") || !j["keys"].is_array() ||
      !j["values"].is_array() || j["keys"].size() != j["values"].size())
    return Fail(jsonFile + ": expected {\"keys\":[...],\"values\":[...]} of equal length", 2);
  SaveEntries entries;
  for (size_t i = 0; i < j["keys"].size(); ++i) {
    const auto &k = j["keys"][i], &v = j["values"][i];
    if (!k.is_string() || !v.is_string() || k.get<std::string>().empty())
      return Fail(jsonFile + ": keys must be non-empty strings and values strings", 2);
    for (const auto& [seen, unused] : entries)
      if (seen == k.get<std::string>()) return Fail(jsonFile + ": the key \"" + seen + "\" is repeated", 2);
    entries.emplace_back(k.get<std::string>(), v.get<std::string>());
  }
  auto content = mallowby::EncodeSaveText(crypt, entries, error);
  if (!content) return Fail("cannot encipher: " + error);

  const std::string backup = file + ".bak";
  Inspection old = Inspect(crypt, file);
  std::string rotateTo, keptAside;
  if (old.kind == Inspection::Good) {
    rotateTo = backup;
  } else if (old.kind != Inspection::Missing) {
    if (!force) return Fail(old.problem + "; not replacing it (--force replaces it and keeps it as " + backup + ")");
    // Forced over a file that is not a save: it is kept as the backup, unless the backup is a good
    // save, which is then worth more; the old file is kept aside under the game's own name for
    // damaged files instead.
    if (Inspect(crypt, backup).kind == Inspection::Good) {
      keptAside = mallowby::UnreadableAsidePath(file);
      if (::link(file.c_str(), keptAside.c_str()) != 0)
        return Fail("cannot keep " + file + " as " + keptAside + ": " + std::strerror(errno));
    } else {
      rotateTo = backup;
    }
  }
  std::string warning;
  if (!mallowby::WriteFileAtomically(file, *content, rotateTo, error, &warning)) {
    if (!keptAside.empty()) ::unlink(keptAside.c_str());
    return Fail("cannot write " + file + ": " + error);
  }
  if (!warning.empty()) std::cerr << "mallowby-save: wrote " << file << ", but " << warning << "\n";
  if (!keptAside.empty()) std::cerr << "mallowby-save: the replaced file is kept as " << keptAside << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  mb::Log::SetStderrLevel(mb::LogLevel::Warning);
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string settingsPath = MB_SOURCE_ASSET_DIR "/settings/build.json";
  bool force = false;
  for (size_t i = 0; i < args.size();) {
    if (args[i] == "--settings" && i + 1 < args.size()) {
      settingsPath = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    } else if (args[i] == "--force") {
      force = true;
      args.erase(args.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  bool print = !args.empty() && args[0] == "print" && args.size() == 2 && !force;
  bool write = !args.empty() && args[0] == "write" && args.size() == 3;
  if (!print && !write) {
    std::cerr << "usage: mallowby-save print FILE [--settings build.json]\n"
                 "       mallowby-save write FILE JSONFILE [--force] [--settings build.json]\n";
    return 2;
  }
  mb::Settings settings;
  std::string error;
  if (!settings.LoadFile(settingsPath, error)) return Fail(error, 2);
  mallowby::Crypt crypt(settings.GetString("cipherKey"), settings.GetString("cipherIv"));
  std::string file = fs::absolute(args[1]).string();
  return print ? Print(crypt, file) : Write(crypt, file, args[2], force);
}
