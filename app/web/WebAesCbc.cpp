// AES-128-CBC for the browser build: the npm package aes-js (globalThis.aesjs, from the pre-js this
// folder's CMakeLists makes) behind the same two functions OpenSSL provides natively. Without it the cipher reports that it
// cannot run, and the save file falls back as it does for any cipher failure.
#include "engine/backend/web/WebPage.h"
#include "game/platform/AesCbc.h"

namespace mallowby {

namespace {

bool Run(bool encrypt, const std::vector<uint8_t>& data, const std::string& key, const std::string& iv,
         std::vector<uint8_t>& out, std::string& error) {
  if (key.size() != 16 || iv.size() != 16) {
    error = "key and iv must be 16 bytes";
    return false;
  }
  if (data.size() % 16 != 0) {
    error = "not a whole number of cipher blocks";
    return false;
  }
  out.assign(data.size(), 0);
  if (data.empty()) return true;
  if (!mb::web::AesCbc(encrypt, data.data(), data.size(), reinterpret_cast<const uint8_t*>(key.data()),
                       reinterpret_cast<const uint8_t*>(iv.data()), out.data())) {
    out.clear();
    error = "the page has no AES cipher";
    return false;
  }
  return true;
}
}  // namespace

bool AesCbcEncrypt(const std::vector<uint8_t>& data, const std::string& key, const std::string& iv,
                   std::vector<uint8_t>& out, std::string& error) {
  return Run(true, data, key, iv, out, error);
}

bool AesCbcDecrypt(const std::vector<uint8_t>& data, const std::string& key, const std::string& iv,
                   std::vector<uint8_t>& out, std::string& error) {
  return Run(false, data, key, iv, out, error);
}

}  // namespace mallowby
