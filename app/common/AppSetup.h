// Start-up shared by every entry point: where the assets are, the build settings, the data
// directory.
#pragma once

#include <string>

namespace mb {

class World;

// The asset root: `requested` if given, else $MALLOWBY_ASSETS, else "assets" beside the executable,
// else the source tree's assets folder.
std::string FindAssetDirectory(const std::string& requested, const char* argv0);

// Reads <assets>/settings/build.json into the world's AppInfo (names, version) and sets the
// development flag of this build. Logs and keeps defaults when the file is bad.
void ApplyBuildSettings(World& world);

// Creates `dir` (and parents); false when it cannot.
bool EnsureDirectory(const std::string& dir);
// A new empty directory under the system's temporary folder.
std::string MakeTempDirectory(const std::string& prefix);

}  // namespace mb
