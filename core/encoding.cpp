#include "core/encoding.h"

#include <openssl/evp.h>
#include <zlib.h>


#include "core/string_buffer.h"

int base64_encode(krel_string_buffer& out, const void* bytes, size_t count) {
  // EVP_EncodeBlock writes 4 characters per 3 bytes plus a terminator, without line breaks.
  const auto* in = static_cast<const unsigned char*>(bytes);
  unsigned char chunk[4 * 768 + 1];
  bool fitted = true;
  for (size_t done = 0; done < count;) {
    size_t n = count - done < 3 * 768 ? count - done : 3 * 768;
    int produced = EVP_EncodeBlock(chunk, in + done, static_cast<int>(n));
    if (out.length() + produced > out.capacity()) fitted = false;
    out.append(reinterpret_cast<const char*>(chunk), static_cast<size_t>(produced));
    done += n;
  }
  return fitted ? 1 : 0;
}

int base64_decode(void* out, size_t capacity, const char* text) {
  if (!text) return 0;
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // The alphabet's own order gives each character its value; OpenSSL's decoder rejects the
  // outside characters that this format reads as zero, so the 6-bit packing is done here.
  static const struct table {
    unsigned char value[256] = {};
    table() {
      for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(alphabet[i])] = static_cast<unsigned char>(i);
    }
  } values;
  auto* dest = static_cast<unsigned char*>(out);
  size_t produced = 0;
  uint32_t accumulator = 0;
  int bits = 0;
  for (const char* p = text; *p && *p != '='; ++p) {
    accumulator = (accumulator << 6) | values.value[static_cast<unsigned char>(*p)];
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      if (produced >= capacity) return 0;
      dest[produced++] = static_cast<unsigned char>((accumulator >> bits) & 0xff);
    }
  }
  return static_cast<int>(produced);
}

uint32_t crc32(const void* bytes, size_t count) {
  uLong crc = ::crc32(0L, Z_NULL, 0);
  const auto* p = static_cast<const Bytef*>(bytes);
  while (count > 0) {
    uInt n = count > 0x40000000u ? 0x40000000u : static_cast<uInt>(count);
    crc = ::crc32(crc, p, n);
    p += n;
    count -= n;
  }
  return static_cast<uint32_t>(crc);
}
