// The mallowby-assets command line, callable in-process so that tests run it as CI does.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace mb::assets {

// `args` without the program name. Returns the exit code: 0 all good, 1 a problem found (or a file
// format would change), 2 a usage error.
int RunAssetsTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace mb::assets
