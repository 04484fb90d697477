// What the save targets share: the build's cipher, and the check that fails a run loudly.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Settings.h"
#include "game/persistence/Crypt.h"
#include "game/persistence/SaveData.h"

namespace mbfuzz {

// Aborts, which libFuzzer reports as a crash and keeps the input for.
[[noreturn]] inline void Fail(const char* target, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", target, what.c_str());
  std::abort();
}

// The save file's cipher, with the key and IV of the build settings, so that the seed corpora are
// real save files of this build.
inline mallowby::Crypt BuildCrypt() {
  mb::Settings settings;
  std::string error;
  if (!settings.LoadFile(std::string(MB_SOURCE_ASSET_DIR) + "/settings/build.json", error)) Fail("fuzz", error);
  mallowby::Crypt crypt(settings.GetString("cipherKey"), settings.GetString("cipherIv"));
  if (!crypt.IsUsable()) Fail("fuzz", "the build settings hold no usable cipher key and IV");
  return crypt;
}

// Encodes decoded entries again and decodes the result: the same entries must come back, in order.
inline void CheckRoundTrip(const char* target, const mallowby::Crypt& crypt, const mallowby::SaveEntries& entries) {
  std::string error;
  std::optional<std::string> text = mallowby::EncodeSaveText(crypt, entries, error);
  if (!text) Fail(target, "entries that decoded could not be encoded: " + error);
  mallowby::SaveEntries again;
  std::string reason;
  if (mallowby::DecodeSaveText(crypt, *text, again, reason) != mallowby::SaveDecode::Ok)
    Fail(target, "an encoded save did not decode: " + reason);
  if (again != entries) Fail(target, "the entries changed on the way through encode and decode");
}

}  // namespace mbfuzz
