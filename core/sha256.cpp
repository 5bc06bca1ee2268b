/*
 * Wraps OpenSSL's EVP SHA-256 in an incremental object and one-shot helpers. The object tracks
 * ready_: init() sets it, a null or failed add clears it, and finish() always clears it. Each
 * digest therefore needs init(), then the adds, then one finish().
 */
#include "core/sha256.h"

#include <openssl/evp.h>

#include <cstring>

krel_sha256::krel_sha256() : context_(EVP_MD_CTX_new()) { init(); }

krel_sha256::~krel_sha256() { EVP_MD_CTX_free(context_); }

int krel_sha256::init() {
  ready_ = context_ && EVP_DigestInit_ex(context_, EVP_sha256(), nullptr) == 1;
  return ready_ ? 1 : 0;
}

int krel_sha256::add(const void* data, size_t length) {
  if (!ready_) return 0;
  // An empty add succeeds without touching the context, even when data is null.
  if (length == 0) return 1;
  if (!data || EVP_DigestUpdate(context_, data, length) != 1) {
    ready_ = false;
    return 0;
  }
  return 1;
}

int krel_sha256::finish(uint8_t (&digest)[krel_sha256_size]) {
  if (!ready_) return 0;
  unsigned int length = 0;
  int ok = EVP_DigestFinal_ex(context_, digest, &length) == 1 && length == krel_sha256_size;
  ready_ = false;
  return ok ? 1 : 0;
}

int sha256_bytes(const void* data, size_t length, uint8_t (&digest)[krel_sha256_size]) {
  if (!data && length) return 0;
  unsigned int out_length = 0;
  // EVP_Digest is never handed a null pointer; for empty input it gets this byte with length 0.
  static const unsigned char nothing = 0;
  if (EVP_Digest(length ? data : &nothing, length, digest, &out_length, EVP_sha256(), nullptr) != 1) return 0;
  return out_length == krel_sha256_size ? 1 : 0;
}

void sha256_hex(const uint8_t (&digest)[krel_sha256_size], char (&hex)[2 * krel_sha256_size + 1]) {
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < krel_sha256_size; ++i) {
    hex[2 * i] = digits[digest[i] >> 4];
    hex[2 * i + 1] = digits[digest[i] & 15];
  }
  hex[2 * krel_sha256_size] = 0;
}

krel_digest_record digest_record_of(const char* text) {
  krel_digest_record record;
  if (!text) text = "";
  // A failed digest is marked by length 0.
  if (!sha256_bytes(text, std::strlen(text), record.bytes)) record.length = 0;
  return record;
}
