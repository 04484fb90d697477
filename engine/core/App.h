// Facts about the running application: names and version from the build settings, the development
// build flag, the persistent data directory and the display. Filled by the entry point and backend.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace mb {

struct AppInfo {
  std::string version = "0.0.0";
  std::string company = "Company";
  std::string product = "Product";
  bool developmentBuild = false;
  std::string dataDirectory;   // persistent per-user directory; created by the entry point
  std::string assetDirectory;  // root of scenes, prefabs, settings, sounds
  int refreshRate = 60;        // of the display's current mode
  float dpi = 160;
  Vec2 screenSize{1080, 1920};  // pixels
  bool paused = false;          // last pause state delivered
};

}  // namespace mb
