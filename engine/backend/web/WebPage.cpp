/*
 * Carries calls from C++ into the page's JavaScript through two EM_JS functions, each behind a
 * thin wrapper that turns bools into ints and strings into C pointers. A page without the hook or
 * the cipher object is tolerated: the report is dropped, and the cipher call returns false.
 */
#include "engine/backend/web/WebPage.h"

#include <emscripten/emscripten.h>

namespace mb::web {

namespace {
// clang-format off
EM_JS(void, mbWebReportStart, (int ok, const char* reason), {
  if (typeof Module.mbStarted === "function") Module.mbStarted(ok != 0, UTF8ToString(reason));
});
EM_JS(int, mbWebAesCbc, (int encrypt, const unsigned char* data, int size, const unsigned char* key,
                         const unsigned char* iv, unsigned char* out), {
  var aes = (typeof globalThis !== "undefined") ? globalThis.aesjs : undefined;
  if (!aes || !aes.ModeOfOperation || !aes.ModeOfOperation.cbc) return 0;
  try {
    // slice copies key, iv and input out of the wasm heap. The output is written only after the
    // cipher has returned, so `data` and `out` may be the same buffer, and a throw from the cipher
    // leaves `out` untouched.
    var cbc = new aes.ModeOfOperation.cbc(HEAPU8.slice(key, key + 16), HEAPU8.slice(iv, iv + 16));
    var input = HEAPU8.slice(data, data + size);
    HEAPU8.set(encrypt ? cbc.encrypt(input) : cbc.decrypt(input), out);
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on
}  // namespace

void ReportStart(bool ok, const std::string& reason) { mbWebReportStart(ok ? 1 : 0, reason.c_str()); }

bool AesCbc(bool encrypt, const uint8_t* data, size_t size, const uint8_t* key16, const uint8_t* iv16, uint8_t* out) {
  return mbWebAesCbc(encrypt ? 1 : 0, data, static_cast<int>(size), key16, iv16, out) != 0;
}

}  // namespace mb::web
