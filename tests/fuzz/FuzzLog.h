// The log inside fuzz targets: silent, since millions of rejected inputs each log a line; set
// MB_FUZZ_LOG=1 to see the lines when replaying one input.
#pragma once

#include <cstdlib>

#include "engine/core/Log.h"

namespace mbfuzz {

inline void QuietLog() {
  const char* show = std::getenv("MB_FUZZ_LOG");
  mb::Log::SetStderrEnabled(show && *show && *show != '0');
}

}  // namespace mbfuzz
