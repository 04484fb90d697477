/*
 * Turns text into Base64 ciphertext and back. Going out, the text is padded to whole blocks,
 * enciphered by AesCbcEncrypt and spelled out by Base64Append; Decrypt runs the reverse and leaves
 * the padding on. Encrypt and Decrypt work in local buffers, while EncryptAppend reuses the two
 * members that Reserve enlarges.
 */
#include "game/persistence/Crypt.h"

#include "game/platform/AesCbc.h"

namespace mallowby {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
}  // namespace

void Base64Append(const uint8_t* b, size_t size, std::string& out) {
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for an unsigned size of 0 or 1.
  for (; i + 2 < size; i += 3) {
    uint32_t v = (uint32_t(b[i]) << 16) | (uint32_t(b[i + 1]) << 8) | b[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left: its 8 bits fill two characters, the last four bits being zero, so 0x41 gives
  // "QQ==".
  if (i + 1 == size) {
    uint32_t v = uint32_t(b[i]) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == size) {
    uint32_t v = (uint32_t(b[i]) << 16) | (uint32_t(b[i + 1]) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
}

std::string Base64Encode(const std::vector<uint8_t>& b) {
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  Base64Append(b.data(), b.size(), out);
  return out;
}

// On failure `out` keeps the bytes decoded so far; empty text succeeds with no bytes.
bool Base64Decode(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0, quad = 0, pad = 0;
  for (char c : text) {
    if (IsSpace(c)) continue;
    if (c == '=') {
      ++pad;
      ++quad;
      if (pad > 2) return false;
      continue;
    }
    if (pad > 0) return false;  // data after padding
    int s = Sextet(c);
    if (s < 0) return false;
    // Old bits run off the top of `acc` harmlessly: fewer than 8 are ever pending. For "QQ==", 16
    // and 16 make 1040 with 12 bits; 1040 >> 4 is 65, and the 4 spare bits are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(s);
    bits += 6;
    ++quad;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
    }
  }
  // Padding counts towards the groups of four, so "QQ" without its "==" is refused.
  if (quad % 4 != 0) return false;
  return true;
}

std::optional<std::string> Crypt::Encrypt(std::string_view text, std::string& error) const {
  std::vector<uint8_t> plain(text.begin(), text.end());
  // 20 bytes become (20 / 16 + 1) * 16 = 32.
  if (plain.size() % 16 != 0) plain.resize((plain.size() / 16 + 1) * 16, 0);
  std::vector<uint8_t> cipher;
  if (!AesCbcEncrypt(plain, _key, _iv, cipher, error)) return std::nullopt;
  return Base64Encode(cipher);
}

bool Crypt::EncryptAppend(std::string_view text, std::string& out, std::string& error) {
  _plain.assign(text.begin(), text.end());
  if (_plain.size() % 16 != 0) _plain.resize((_plain.size() / 16 + 1) * 16, 0);
  // `out` is first touched after this succeeds, which keeps it unchanged on failure.
  if (!AesCbcEncrypt(_plain, _key, _iv, _cipher, error)) return false;
  out.reserve(out.size() + (_cipher.size() + 2) / 3 * 4);
  Base64Append(_cipher.data(), _cipher.size(), out);
  return true;
}

void Crypt::Reserve(size_t bytes) {
  // At least one block beyond the padded text: 100 bytes pad to 112 and reserve 128.
  const size_t blocks = (bytes / 16 + 2) * 16;
  if (_plain.capacity() < blocks) _plain.reserve(blocks);
  if (_cipher.capacity() < blocks + 16) _cipher.reserve(blocks + 16);
}

std::optional<std::string> Crypt::Decrypt(std::string_view cryptText, std::string& error) const {
  std::vector<uint8_t> cipher;
  if (!Base64Decode(cryptText, cipher)) {
    error = "not Base64";
    return std::nullopt;
  }
  std::vector<uint8_t> plain;
  if (!AesCbcDecrypt(cipher, _key, _iv, plain, error)) return std::nullopt;
  return std::string(plain.begin(), plain.end());
}

}  // namespace mallowby
