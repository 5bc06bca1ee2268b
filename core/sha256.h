// SHA-256 (FIPS 180-4) through OpenSSL's EVP interface: incremental, one-shot, and the digest
// record of a text that the key helpers of the channel authentication exchange.
#pragma once

#include <cstddef>
#include <cstdint>

struct evp_md_ctx_st;

constexpr int krel_sha256_size = 32;

class krel_sha256 {
 public:
  krel_sha256();
  ~krel_sha256();
  krel_sha256(const krel_sha256&) = delete;
  krel_sha256& operator=(const krel_sha256&) = delete;

  // Starts afresh (the constructor has done this already).
  int init();
  int add(const void* data, size_t length);
  // Writes the 32 digest bytes and leaves the object ready for init(). Returns 1 or 0.
  int finish(uint8_t (&digest)[krel_sha256_size]);

 private:
  evp_md_ctx_st* context_;
  bool ready_ = false;
};

// One-shot digest of bytes. Returns 1 or 0.
int sha256_bytes(const void* data, size_t length, uint8_t (&digest)[krel_sha256_size]);
// The 64 lowercase hexadecimal characters of a digest, NUL-terminated.
void sha256_hex(const uint8_t (&digest)[krel_sha256_size], char (&hex)[2 * krel_sha256_size + 1]);

// A length (always 32) followed by the digest bytes of a text.
struct krel_digest_record {
  int length = krel_sha256_size;
  uint8_t bytes[krel_sha256_size] = {};
};
// The digest record of a NUL-terminated text (a null text digests as the empty text).
krel_digest_record digest_record_of(const char* text);
