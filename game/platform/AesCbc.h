// AES-128 in CBC mode without padding (callers pad): the one primitive the save file needs. Natively
// it is OpenSSL's libcrypto; the web build provides the same two functions over a browser AES package.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mallowby {

// `data` must be a whole number of 16-byte blocks; key and iv are 16 bytes each. False (and `error`)
// when the cipher cannot run.
bool AesCbcEncrypt(const std::vector<uint8_t>& data, const std::string& key, const std::string& iv,
                   std::vector<uint8_t>& out, std::string& error);
bool AesCbcDecrypt(const std::vector<uint8_t>& data, const std::string& key, const std::string& iv,
                   std::vector<uint8_t>& out, std::string& error);

}  // namespace mallowby
