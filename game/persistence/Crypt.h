// The save file's cipher layer: zero padding to whole AES blocks, AES-128-CBC, standard Base64.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mallowby {

class Crypt {
 public:
  // Key and IV: 16 ASCII characters each (their UTF-8 bytes are the cipher's key and IV).
  Crypt(std::string key, std::string iv) : _key(std::move(key)), _iv(std::move(iv)) {}
  bool IsUsable() const { return _key.size() == 16 && _iv.size() == 16; }

  // Base64 of the ciphertext of `text` padded with zero bytes to a multiple of 16 (no padding when
  // it already is one). Empty optional and `error` when the cipher fails.
  std::optional<std::string> Encrypt(std::string_view text, std::string& error) const;
  // The deciphered bytes as text, zero padding included (callers stop at the first zero). Fails on
  // text that is not Base64 (white space around and inside is ignored) or not whole blocks.
  std::optional<std::string> Decrypt(std::string_view cryptText, std::string& error) const;

 private:
  std::string _key;
  std::string _iv;
};

std::string Base64Encode(const std::vector<uint8_t>& bytes);
// Standard alphabet with "=" padding; white space is skipped; anything else fails.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out);

}  // namespace mallowby
