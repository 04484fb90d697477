// mallowby-assets: keeps scene and prefab files loadable and in one canonical layout.
//
//   mallowby-assets check [--assets DIR]                      every problem, one line each; exit 1 on any
//   mallowby-assets format [--check] [--assets DIR] [FILES...] rewrites into the canonical layout;
//                                                             --check only lists what would change
// DIR defaults to the source tree's assets/.
#include <iostream>

#include "engine/core/Log.h"
#include "tools/assets/AssetsTool.h"

int main(int argc, char** argv) {
  // Problems are printed as the tool's own output; the log would only repeat them.
  mb::Log::SetStderrEnabled(false);
  return mb::assets::RunAssetsTool(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
