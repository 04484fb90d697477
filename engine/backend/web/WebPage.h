// Calls from the game into the page around it (app/web/index.html): how the start went, and the
// page's AES package for the save file's cipher. Browser build only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mb::web {

// Hides the page's loading bar (ok), or shows why the game cannot run.
void ReportStart(bool ok, const std::string& reason);

// AES-128-CBC without padding over `size` bytes (a multiple of 16) into `out` (as large), with the
// page's globalThis.aesjs; false when the page has none or it fails.
bool AesCbc(bool encrypt, const uint8_t* data, size_t size, const uint8_t* key16, const uint8_t* iv16, uint8_t* out);

}  // namespace mb::web
