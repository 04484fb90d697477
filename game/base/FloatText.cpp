// Round-trip float text.
#include "game/base/FloatText.h"

#include <cstdio>
#include <cstdlib>

namespace mallowby {

std::string FormatStoredFloat(float value) {
  char buf[32];
  // Nine significant digits identify every finite float, so the last pass needs no fallback; 0.1f
  // already stops at six.
  for (int precision = 6; precision <= 9; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

}  // namespace mallowby
