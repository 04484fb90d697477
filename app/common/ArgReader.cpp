/*
 * Walks argv with one index that Next and Value both advance, so a consumed value is not read
 * again as a flag. Count, Float and Size fetch their text through Value and write their outputs
 * only after each check has passed. A failed read leaves its message in _error.
 */
#include "app/common/ArgReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mb {

bool ArgReader::Next() {
  // The index starts at 0, so the first call skips the program name.
  if (++_index >= _argc) return false;
  _flag = _argv[_index];
  return true;
}

bool ArgReader::Fail(const std::string& message) {
  _error = _flag + ": " + message;
  return false;
}

bool ArgReader::Value(std::string& out) {
  if (_index + 1 >= _argc) {
    _error = _flag + " needs a value";
    return false;
  }
  out = _argv[++_index];
  return true;
}

bool ArgReader::Count(uint64_t& out) {
  std::string v;
  if (!Value(v)) return false;
  // Eighteen digits always fit in 64 bits, so stoull below cannot throw.
  if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
    return Fail("bad number \"" + v + "\"");
  out = std::stoull(v);
  return true;
}

bool ArgReader::Float(float& out) {
  std::string v;
  if (!Value(v)) return false;
  char* end = nullptr;
  float f = std::strtof(v.c_str(), &end);
  // "1.5x" stops at the x; "1e99" overflows to infinity. Empty text ends at its terminator, hence
  // its own test.
  if (v.empty() || *end != '\0' || !std::isfinite(f)) return Fail("bad number \"" + v + "\"");
  out = f;
  return true;
}

bool ArgReader::Size(int& width, int& height, int min, int max) {
  std::string v;
  if (!Value(v)) return false;
  int w = 0, h = 0;
  char tail = 0;
  // The extra %c catches trailing text: "540x960p" converts three items, not two.
  if (std::sscanf(v.c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < min || h < min || w > max || h > max)
    return Fail("expected WIDTHxHEIGHT (e.g. 540x960), got \"" + v + "\"");
  width = w;
  height = h;
  return true;
}

}  // namespace mb
