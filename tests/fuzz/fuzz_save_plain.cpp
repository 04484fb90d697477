// Fuzz target: the bytes as the plaintext JSON of a save file. They are enciphered first, so that
// the fuzzer works on the JSON layer behind the cipher instead of on Base64 and block sizes. Decoding
// must never crash, leak or hit undefined behaviour; whatever decodes survives encode and decode
// unchanged; and now and then it goes through a real store in a scratch directory: the store loads
// exactly the decoded entries, and what it saves (with one value changed) is what the file then holds.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzLog.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

namespace fs = std::filesystem;
using mallowby::SaveDecode;
using mallowby::SaveEntries;

constexpr const char* kTarget = "fuzz_save_plain";
constexpr const char* kFile = "fuzz.savedata.json";
constexpr const char* kBom = "\xEF\xBB\xBF";
// A trip through the store costs about 2 ms (it syncs the file); one decoded input in this many takes it.
constexpr unsigned kStoreEvery = 32;

// Made on first use, removed when the process ends normally (a crash leaves it for a look).
struct ScratchDir {
  std::string path;
  ScratchDir() {
    const char* tmp = getenv("TMPDIR");
    path = std::string(tmp && *tmp ? tmp : "/tmp") + "/mb-fuzz-save-XXXXXX";
    if (!mkdtemp(path.data())) mbfuzz::Fail(kTarget, "cannot make a scratch directory");
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::vector<std::string> KeysOf(const SaveEntries& entries) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : entries) keys.push_back(k);
  return keys;
}

SaveEntries DecodeFileOnDisk(const mallowby::Crypt& crypt, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  SaveEntries entries;
  std::string reason;
  if (mallowby::DecodeSaveText(crypt, text, entries, reason) != SaveDecode::Ok)
    mbfuzz::Fail(kTarget, "the saved file does not decode: " + reason);
  return entries;
}

void CheckStore(const mallowby::Crypt& crypt, const std::string& fileText, const SaveEntries& entries) {
  static const ScratchDir scratch;
  const std::string& dir = scratch.path;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  const std::string path = dir + "/" + kFile;
  std::ofstream(path, std::ios::binary) << fileText;

  SaveEntries expected = entries;
  const std::string marker = "fuzz_marker";
  bool replaced = false;
  for (auto& [k, v] : expected)
    if (k == marker) {
      v = "saved";
      replaced = true;
    }
  if (!replaced) expected.emplace_back(marker, "saved");
  {
    mallowby::SaveDataBase store(dir + "/", kFile, crypt);
    if (store.Keys() != KeysOf(entries)) mbfuzz::Fail(kTarget, "the store loaded other keys than the file held");
    for (const auto& [k, v] : entries)
      if (!k.empty() && store.GetJsonString(k) != v)
        mbfuzz::Fail(kTarget, "the store loaded another value of \"" + k + "\"");
    store.SetString(marker, "saved");
    if (!store.Save()) mbfuzz::Fail(kTarget, "the store could not save");
  }
  if (DecodeFileOnDisk(crypt, path) != expected)
    mbfuzz::Fail(kTarget, "the saved file holds other entries than the store");
  mallowby::SaveDataBase again(dir + "/", kFile, crypt);
  if (again.Keys() != KeysOf(expected)) mbfuzz::Fail(kTarget, "a reloaded store holds other keys than were saved");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mbfuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const mallowby::Crypt crypt = mbfuzz::BuildCrypt();
  static unsigned decoded = 0;
  const std::string plain(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::optional<std::string> cipher = crypt.Encrypt(plain, error);
  if (!cipher) mbfuzz::Fail(kTarget, "the cipher refused a plaintext: " + error);
  const std::string text = kBom + *cipher + "\n";

  SaveEntries entries;
  std::string reason;
  const SaveDecode result = mallowby::DecodeSaveText(crypt, text, entries, reason);
  if (result == SaveDecode::Damaged && reason.empty()) mbfuzz::Fail(kTarget, "a damaged save came without a reason");
  if (result != SaveDecode::Ok) return 0;
  mbfuzz::CheckRoundTrip(kTarget, crypt, entries);
  if (decoded++ % kStoreEvery == 0) CheckStore(crypt, text, entries);
  return 0;
}
