/*
 * Seals and opens passphrase-protected blobs by scrambling everything after the salt with a
 * SHA-256 keystream. Sealing lays out salt, check bytes and payload in a wiped heap copy. It then
 * builds the key text from passphrase, label and salt, and scrambles bytes 16 onward in place.
 * Opening copies the blob, rebuilds the same key text from its salt and unscrambles the copy. It
 * accepts the result only if the check bytes equal the first 16 bytes of the payload's digest.
 */
#include "core/sealed_blob.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/sha256.h"
#include "core/wiped_buffer.h"

namespace {

// Only the first 16 digest bytes are kept; they fill bytes 16-31 of the blob.
constexpr int check_size = 16;

void notify_crypt_error(const char* text) { library_code_notify(text, krel_notice_softfail, krel_subsystem_core); }

// A heap copy that is zeroed before it is freed.
struct wiped_bytes {
  // A zero or negative size still allocates one byte, so data is null only when malloc fails.
  explicit wiped_bytes(int size) : size(size), data(static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1))) {}
  ~wiped_bytes() {
    if (data) {
      OPENSSL_cleanse(data, static_cast<size_t>(size));
      std::free(data);
    }
  }
  wiped_bytes(const wiped_bytes&) = delete;
  wiped_bytes& operator=(const wiped_bytes&) = delete;
  int size;
  uint8_t* data;
};

// passphrase + label + hexadecimal salt.
void build_key_text(krel_wiped_buffer& key, const char* passphrase, const uint8_t* salt) {
  // One spare character: a buffer filled exactly to its capacity reports itself as overflowed.
  krel_wiped_buffer salt_hex(2 * krel_sealed_blob_salt_size + 1);
  static const char digits[] = "0123456789abcdef";
  for (int i = 0; i < krel_sealed_blob_salt_size; ++i) {
    salt_hex.append_char(digits[salt[i] >> 4]);
    salt_hex.append_char(digits[salt[i] & 15]);
  }
  key.append(passphrase).append(krel_sealed_blob_label).append(salt_hex.text(), static_cast<size_t>(salt_hex.length()));
}

}  // namespace

int krel_trivial_crypt_block(uint8_t* dest, int dest_size, const uint8_t* src, int src_length, const char* key) {
  if (!key) {
    notify_crypt_error("Error in krel_trivial_crypt_block(), NULL key.");
    return 0;
  }
  if (!src) {
    notify_crypt_error("Error in krel_trivial_crypt_block(), NULL src.");
    return 0;
  }
  if (src_length <= 0) return 0;
  if (!dest || dest_size < 0) dest_size = 0;

  uint8_t key_digest[krel_sha256_size];
  char key_hex[2 * krel_sha256_size + 1];
  // The key text is reduced to the 64 lowercase hex characters of its digest, and that hex, not
  // the raw digest, feeds every block.
  if (!sha256_bytes(key, std::strlen(key), key_digest)) return 0;
  sha256_hex(key_digest, key_hex);
  OPENSSL_cleanse(key_digest, sizeof key_digest);

  // Only min(src_length, dest_size) bytes are written. A null or negative dest counts as size 0,
  // so nothing is written and the size check below returns 0.
  int produce = src_length < dest_size ? src_length : dest_size;
  bool ok = true;
  uint8_t block[krel_sha256_size];
  krel_wiped_buffer block_text(128);
  // Each 32-byte keystream block is SHA-256 of hex ":" index ":". For src_length 70, indexes 0, 1
  // and 2 run, and the last covers bytes 64-69.
  for (int64_t index = 0; index * krel_sha256_size < produce; ++index) {
    if (index > 2147483647) {
      notify_crypt_error("Error in krel_trivial_crypt_block(), frame index overflow.  Bailing.");
      ok = false;
      break;
    }
    block_text.reset();
    block_text.append(key_hex, 2 * krel_sha256_size).append_char(':').append_int(index).append_char(':');
    if (!sha256_bytes(block_text.text(), static_cast<size_t>(block_text.length()), block)) {
      ok = false;
      break;
    }
    int start = static_cast<int>(index * krel_sha256_size);
    int end = start + krel_sha256_size < produce ? start + krel_sha256_size : produce;
    // Byte i of src is read before byte i of dest is written, which is why dest may be src itself.
    for (int i = start; i < end; ++i) dest[i] = src[i] ^ block[i - start];
  }
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(key_hex, sizeof key_hex);
  if (!ok) return 0;
  // The first produce bytes of dest have already been written by this point.
  if (dest_size < src_length) {
    char text[160];
    std::snprintf(text, sizeof text, "Error in krel_trivial_crypt_block(), out of space in dest, dest size was only %d.",
                  dest_size);
    notify_crypt_error(text);
    return 0;
  }
  return src_length;
}

int open_sealed_blob(const uint8_t* blob, int length, const char* passphrase, uint8_t* output, int capacity) {
  if (!blob || !passphrase || length < krel_sealed_blob_overhead) return 0;
  int payload_length = length - krel_sealed_blob_overhead;
  if (capacity < payload_length || (payload_length > 0 && !output)) return 0;

  // Unscrambling works on a private copy, so the caller's blob and output stay untouched when the
  // passphrase or check fails.
  wiped_bytes copy(length);
  if (!copy.data) return 0;
  std::memcpy(copy.data, blob, static_cast<size_t>(length));
  krel_wiped_buffer key(5999);
  // The salt is the first 16 bytes of the blob, which are never scrambled.
  build_key_text(key, passphrase, copy.data);
  int scrambled = length - krel_sealed_blob_salt_size;
  uint8_t* body = copy.data + krel_sealed_blob_salt_size;
  if (krel_trivial_crypt_block(body, scrambled, body, scrambled, key.text()) != scrambled) return 0;

  uint8_t digest[krel_sha256_size];
  const uint8_t* payload = copy.data + krel_sealed_blob_overhead;
  // CRYPTO_memcmp takes the same time wherever the bytes differ. An empty payload still digests,
  // because sha256_bytes accepts zero length.
  bool matches = sha256_bytes(payload, static_cast<size_t>(payload_length), digest) &&
                 CRYPTO_memcmp(digest, body, check_size) == 0;
  OPENSSL_cleanse(digest, sizeof digest);
  if (!matches) return 0;
  if (payload_length > 0) std::memcpy(output, payload, static_cast<size_t>(payload_length));
  return payload_length;
}

int seal_blob_with_salt(const uint8_t* payload, int payload_length, const char* passphrase,
                        const uint8_t (&salt)[krel_sealed_blob_salt_size], uint8_t* output, int capacity) {
  if (!passphrase || !output || payload_length < 0 || (payload_length > 0 && !payload)) return 0;
  // Keeps payload_length + 32 within int, so the payload can be at most 2147483615 bytes.
  if (payload_length > 2147483647 - krel_sealed_blob_overhead) return 0;
  int length = payload_length + krel_sealed_blob_overhead;
  if (capacity < length) return 0;

  wiped_bytes plain(length);
  if (!plain.data) return 0;
  std::memcpy(plain.data, salt, krel_sealed_blob_salt_size);
  uint8_t digest[krel_sha256_size];
  // A null payload of length 0 is accepted here and digests as empty input.
  if (!sha256_bytes(payload, static_cast<size_t>(payload_length), digest)) return 0;
  std::memcpy(plain.data + krel_sealed_blob_salt_size, digest, check_size);
  OPENSSL_cleanse(digest, sizeof digest);
  if (payload_length > 0) std::memcpy(plain.data + krel_sealed_blob_overhead, payload, static_cast<size_t>(payload_length));

  krel_wiped_buffer key(5999);
  build_key_text(key, passphrase, salt);
  int scrambled = length - krel_sealed_blob_salt_size;
  uint8_t* body = plain.data + krel_sealed_blob_salt_size;
  // Only bytes 16 onward are scrambled, so open_sealed_blob can read the salt and rebuild the key.
  if (krel_trivial_crypt_block(body, scrambled, body, scrambled, key.text()) != scrambled) return 0;
  std::memcpy(output, plain.data, static_cast<size_t>(length));
  return length;
}

int seal_blob(const uint8_t* payload, int payload_length, const char* passphrase, uint8_t* output, int capacity) {
  uint8_t salt[krel_sealed_blob_salt_size];
  // RAND_bytes returns 1 only when OpenSSL's generator filled all 16 bytes.
  if (RAND_bytes(salt, sizeof salt) != 1) return 0;
  return seal_blob_with_salt(payload, payload_length, passphrase, salt, output, capacity);
}
