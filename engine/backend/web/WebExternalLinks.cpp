#include "engine/backend/web/WebExternalLinks.h"

#include <emscripten/emscripten.h>

namespace mb {

namespace {
// clang-format off
EM_JS(int, mbWebOpenLink, (const char* address), {
  try {
    var w = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
    // With noopener the browser may return null even though the tab opened.
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on
}  // namespace

bool WebExternalLinks::Launch(const std::string& address) { return mbWebOpenLink(address.c_str()) != 0; }

}  // namespace mb
