// Included into every C++ file of the browser build: the C++ library of the Emscripten we build with
// (libc++ 13) has no std::bit_cast and no floating-point std::to_chars yet. Each gets a stand-in under
// the standard name, used only while the library lacks it.
#pragma once

#ifdef __cplusplus
#include <version>

#if !defined(__cpp_lib_bit_cast)
#include <bit>
#include <type_traits>
namespace std {
template <class To, class From>
  requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> && is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if !defined(__cpp_lib_to_chars)
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
namespace std {
namespace mb_shim {
// The shortest text in `format` that reads back as exactly `value` (what to_chars promises).
inline to_chars_result ShortestToChars(char* first, char* last, double value, chars_format format, bool isFloat) {
  char buffer[400];
  int length = 0;
  for (int digits = 1; digits <= 40; ++digits) {
    if (format == chars_format::scientific)
      length = snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    else if (format == chars_format::fixed)
      length = snprintf(buffer, sizeof buffer, "%.*f", digits - 1, value);
    else
      length = snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    const double back = strtod(buffer, nullptr);
    if (isFloat ? static_cast<float>(back) == static_cast<float>(value) : back == value) break;
  }
  if (length < 0 || length > last - first) return {last, errc::value_too_large};
  memcpy(first, buffer, static_cast<size_t>(length));
  return {first + length, errc()};
}
}  // namespace mb_shim
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return mb_shim::ShortestToChars(first, last, value, format, false);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return mb_shim::ShortestToChars(first, last, value, format, true);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return mb_shim::ShortestToChars(first, last, value, chars_format::general, false);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
  return mb_shim::ShortestToChars(first, last, value, chars_format::general, true);
}
}  // namespace std
#endif
#endif
