/*
 * Turns a command line into one of three jobs: checking an asset folder, rewriting its files in
 * the canonical layout, or painting the icon atlas into a file. RunAssetsTool parses the arguments
 * and passes the caller's streams to the chosen job, whose return value becomes the exit code.
 * Findings about assets go to the output stream as ordinary results, while usage and baking errors
 * go to the error stream.
 */
#include "tools/assets/AssetsTool.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include <nlohmann/json.hpp>

#include "engine/ui/SpriteAtlas.h"
#include "game/art/GameArt.h"
#include "game/platform/AtomicFile.h"
#include "tools/assets/AssetCheck.h"
#include "tools/assets/AssetFormat.h"

namespace mb::assets {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: mallowby-assets check [--assets DIR]\n"
    "       mallowby-assets format [--check] [--assets DIR] [FILES...]\n"
    "       mallowby-assets bake-atlas FILE\n";

std::string Plural(size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

int Check(const std::string& root, std::ostream& out) {
  CheckReport report = CheckAssets(root);
  for (const std::string& p : report.problems) out << p << "\n";
  out << "checked " << Plural(report.files, "file") << ", " << Plural(report.problems.size(), "problem") << "\n";
  return report.problems.empty() ? 0 : 1;
}

// Through a temporary file beside it, so that a failed write leaves the old text whole. Not the save
// file's writer: that one makes private files, and an asset keeps the permissions of a source file.
bool WriteText(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    // Binary mode keeps the newlines exactly as formatted; text mode would expand them on Windows.
    std::ofstream o(temporary, std::ios::binary | std::ios::trunc);
    // The flush brings a buffered write error to light here, and the enclosing block closes the
    // stream before the rename, which Windows wants for a file being moved.
    if (!(o << text) || !o.flush()) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

// An empty `files` means every asset under `root`; with files named, `root` plays no part. A file
// that cannot be read or parsed is counted and passed over, so one run reports on all of them.
int Format(const std::string& root, std::vector<std::string> files, bool checkOnly, std::ostream& out) {
  if (files.empty()) {
    for (const AssetFile& f : ListAssetFiles(root)) files.push_back(f.path);
    if (files.empty()) {
      out << "[Assets] " << root << ": no scene or prefab files\n";
      return 1;
    }
  }
  size_t changed = 0, failed = 0;
  for (const std::string& path : files) {
    std::string text, formatted, error;
    if (mallowby::ReadWholeFile(path, kMaxAssetBytes, text, error) != mallowby::ReadStatus::Ok) {
      out << "[Assets] Unable to read " << path << (error.empty() ? "" : ": " + error) << "\n";
      ++failed;
      continue;
    }
    if (!FormatJsonText(text, formatted, error)) {
      out << "[Assets] " << path << " /: " << error << "\n";
      ++failed;
      continue;
    }
    // A file already in the layout is neither written nor counted, so its modification time stays
    // as it was.
    if (formatted == text) continue;
    // The layout must never change what a file says; refuse rather than write if it would.
    if (nlohmann::ordered_json::parse(formatted) != nlohmann::ordered_json::parse(text)) {
      out << "[Assets] " << path << ": the canonical layout would change its values; left as it is\n";
      ++failed;
      continue;
    }
    ++changed;
    if (checkOnly) {
      out << path << ": not in the canonical layout (mallowby-assets format rewrites it)\n";
    } else if (!WriteText(path, formatted)) {
      out << "[Assets] Unable to write " << path << "\n";
      ++failed;
    }
  }
  if (checkOnly)
    out << Plural(changed, "file") << " of " << files.size() << " would change\n";
  else
    out << "formatted " << Plural(changed, "file") << " of " << files.size() << "\n";
  // Rewriting files is success, so a plain format that changed files returns 0; under --check the
  // same difference returns 1.
  return failed || (checkOnly && changed) ? 1 : 0;
}

// The UI atlas with the game's icons, painted as a start without it would paint it.
int BakeAtlas(const std::string& file, std::ostream& out, std::ostream& err) {
  mb::SpriteAtlas atlas;
  mallowby::PaintGameIcons(atlas);
  std::string error;
  const std::string bytes = mallowby::PackBakedAtlas(atlas, error);
  // Empty bytes are the sign of failure; `error` is only read then.
  if (bytes.empty()) {
    err << "mallowby-assets: cannot bake the atlas: " << error << "\n";
    return 1;
  }
  std::error_code ec;
  // The result is not looked at, because the write below decides whether the bake succeeded.
  fs::create_directories(fs::path(file).parent_path(), ec);
  if (!mallowby::WriteFileAtomically(file, bytes, "", error)) {
    err << "mallowby-assets: cannot write " << file << ": " << error << "\n";
    return 1;
  }
  out << "baked " << atlas.Sprites().size() << " sprites into " << file << " (" << bytes.size() << " bytes)\n";
  return 0;
}

}  // namespace

int RunAssetsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Matched on exactly two arguments, so bake-atlas without a file, or with extra ones, falls
  // through to the usage text.
  if (args.size() == 2 && args[0] == "bake-atlas") return BakeAtlas(args[1], out, err);
  if (args.empty() || (args[0] != "check" && args[0] != "format")) {
    err << kUsage;
    return 2;
  }
  const bool format = args[0] == "format";
  std::string root = MB_SOURCE_ASSET_DIR;
  bool checkOnly = false;
  std::vector<std::string> files;
  for (size_t i = 1; i < args.size(); ++i) {
    // The next argument is taken as the folder whatever it looks like. A trailing --assets has no
    // value and ends up in the error branch.
    if (args[i] == "--assets" && i + 1 < args.size()) {
      root = args[++i];
    } else if (format && args[i] == "--check") {
      checkOnly = true;
    } else if (format && !args[i].empty() && args[i][0] != '-') {
      files.push_back(args[i]);
    } else {
      err << "mallowby-assets: unexpected argument \"" << args[i] << "\"\n" << kUsage;
      return 2;
    }
  }
  return format ? Format(root, std::move(files), checkOnly, out) : Check(root, out);
}

}  // namespace mb::assets
