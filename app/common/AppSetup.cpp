/*
 * Finds the asset root, fills a world's AppInfo from a JSON file and creates directories.
 * ApplyBuildSettings builds its path from app.assetDirectory, so that must be set before the call.
 * Missing settings leave the defaults in place, while the two directory helpers report failure
 * through false or an empty string.
 */
#include "app/common/AppSetup.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/World.h"

namespace mb {

namespace fs = std::filesystem;

std::string FindAssetDirectory(const std::string& requested, const char* argv0) {
  if (!requested.empty()) return requested;
  if (const char* env = std::getenv("MALLOWBY_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // Without the /proc link, argv0 is resolved against the current directory.
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  std::vector<fs::path> candidates;
  if (!exe.empty()) {
    candidates.push_back(exe.parent_path() / "assets");
    // For /opt/mb/bin/game the candidates are /opt/mb/bin/assets, then /opt/mb/assets.
    candidates.push_back(exe.parent_path().parent_path() / "assets");
  }
#ifdef MB_SOURCE_ASSET_DIR
  candidates.emplace_back(MB_SOURCE_ASSET_DIR);
#endif
  // A candidate counts only if it holds a settings folder, so an unrelated "assets" directory is
  // passed over.
  for (const auto& c : candidates)
    if (fs::is_directory(c / "settings", ec)) return c.string();
  return "assets";
}

void ApplyBuildSettings(World& world) {
#ifdef SIGXFSZ
  // Past a file-size limit a write must fail with EFBIG, reported like any other write error,
  // instead of killing the game in the middle of a save.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  AppInfo& app = world.App();
#ifdef MB_DEVELOPMENT_BUILD
  app.developmentBuild = true;
#else
  app.developmentBuild = false;
#endif
  Settings s;
  std::string error;
  std::string path = (fs::path(app.assetDirectory) / "settings" / "build.json").string();
  if (!s.LoadFile(path, error)) {
    Log::Error("[App] Build settings: " + error + "; using defaults");
    return;
  }
  // The current value doubles as the default.
  app.company = s.GetString("company", app.company);
  app.product = s.GetString("product", app.product);
  app.version = s.GetString("version", app.version);
}

bool EnsureDirectory(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // The answer comes from this test, so a directory that already existed is a success.
  return fs::is_directory(dir, ec);
}

std::string MakeTempDirectory(const std::string& prefix) {
  std::string tmpl = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
  // mkdtemp replaces the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) return {};
  return std::string(buf.data());
}

}  // namespace mb
