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
  // The same Base64 appended to `out`, through buffers this Crypt keeps from call to call: nothing is
  // allocated once they (and `out`) have room for the text (Reserve). False and `error` on failure,
  // `out` then holding what it held.
  bool EncryptAppend(std::string_view text, std::string& out, std::string& error);
  // Room in the kept buffers for a text of `bytes`.
  void Reserve(size_t bytes);
  // The deciphered bytes as text, zero padding included (callers stop at the first zero). Fails on
  // text that is not Base64 (white space around and inside is ignored) or not whole blocks.
  std::optional<std::string> Decrypt(std::string_view cryptText, std::string& error) const;

 private:
  std::string _key;
  std::string _iv;
  std::vector<uint8_t> _plain, _cipher;  // EncryptAppend's, kept
};

std::string Base64Encode(const std::vector<uint8_t>& bytes);
void Base64Append(const uint8_t* bytes, size_t size, std::string& out);
// Standard alphabet with "=" padding; white space is skipped; anything else fails.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out);

}  // namespace mallowby
