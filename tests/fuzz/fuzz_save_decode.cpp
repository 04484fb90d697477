// Fuzz target: the bytes as the text of a save file (byte-order mark, Base64, cipher, JSON). Decoding
// must never crash, leak or hit undefined behaviour, whatever the file holds; a refusal names its
// reason; and whatever decodes encodes again into a file that decodes to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/fuzz/FuzzLog.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr const char* kTarget = "fuzz_save_decode";
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mbfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mallowby::Crypt crypt = mbfuzz::BuildCrypt();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  mallowby::SaveEntries entries;
  std::string reason;
  switch (mallowby::DecodeSaveText(crypt, text, entries, reason)) {
    case mallowby::SaveDecode::Ok:
      mbfuzz::CheckRoundTrip(kTarget, crypt, entries);
      break;
    case mallowby::SaveDecode::Empty:
      if (!entries.empty()) mbfuzz::Fail(kTarget, "an empty save came with entries");
      break;
    case mallowby::SaveDecode::Damaged:
      if (reason.empty()) mbfuzz::Fail(kTarget, "a damaged save came without a reason");
      if (!entries.empty()) mbfuzz::Fail(kTarget, "a damaged save came with entries");
      break;
  }
  return 0;
}
