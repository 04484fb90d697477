// AES-128-CBC through OpenSSL's EVP interface, its own padding switched off.
#include <openssl/evp.h>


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
  // One context per thread, kept: after its first set-up a save re-keys it (no cipher lookup, no new
  // context), so enciphering allocates nothing.
  struct Context {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    bool ready = false;  // the cipher is set: later set-ups only re-key
    ~Context() { EVP_CIPHER_CTX_free(ctx); }
  };
  static thread_local Context context;
  EVP_CIPHER_CTX* ctx = context.ctx;
  if (!ctx) {
    error = "no cipher context";
    return false;
  }
  const auto* k = reinterpret_cast<const unsigned char*>(key.data());
  const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
  if (EVP_CipherInit_ex(ctx, context.ready ? nullptr : EVP_aes_128_cbc(), nullptr, k, v, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx, 0) != 1) {
    context.ready = false;
    EVP_CIPHER_CTX_reset(ctx);
    error = "cipher set-up failed";
    return false;
  }
  context.ready = true;
  out.assign(data.size() + 16, 0);
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx, out.data() + n, &tail) != 1) {
    context.ready = false;
    EVP_CIPHER_CTX_reset(ctx);
    error = "cipher failed";
    return false;
  }
  out.resize(static_cast<size_t>(n + tail));
  return true;
}
}  // namespace

bool AesCbcEncrypt(const std::vector<uint8_t>& data, const std::string& key, const std::string& iv,
                   std::vector<uint8_t>& out, std::string& error) {
  return Run(true, data, key, iv, out, error);
}

// With no padding to check, a wrong key still returns true and yields meaningless bytes; the
// caller has to judge the content.
bool AesCbcDecrypt(const std::vector<uint8_t>& data, const std::string& key, const std::string& iv,
                   std::vector<uint8_t>& out, std::string& error) {
  return Run(false, data, key, iv, out, error);
}

}  // namespace mallowby
