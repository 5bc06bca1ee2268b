// Opens arbitrary bytes as a sealed blob. Input: one byte n, then a passphrase of n bytes (cut at
// a NUL), then the blob. Whatever opens must report exactly the payload length, and the payload
// sealed again under the same passphrase must open to itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/sealed_blob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 16) return 0;
  size_t n = data[0];
  if (n > size - 1) n = size - 1;
  std::string passphrase(reinterpret_cast<const char*>(data + 1), n);
  passphrase = passphrase.c_str();
  const uint8_t* blob = data + 1 + n;
  int length = static_cast<int>(size - 1 - n);

  std::vector<uint8_t> out(length > 32 ? length - 32 : 1, 0xA5);
  int opened = open_sealed_blob(blob, length, passphrase.c_str(), out.data(), static_cast<int>(out.size()));
  if (opened != 0 && opened != length - 32) std::abort();

  // Round trip of the tail of the input as a payload.
  std::vector<uint8_t> sealed(static_cast<size_t>(length) + 32);
  int sealed_length = seal_blob(blob, length, passphrase.c_str(), sealed.data(), static_cast<int>(sealed.size()));
  if (sealed_length != length + 32) std::abort();
  std::vector<uint8_t> back(static_cast<size_t>(length) + 1);
  if (open_sealed_blob(sealed.data(), sealed_length, passphrase.c_str(), back.data(), length) != length) {
    if (length != 0) std::abort();
  }
  if (length > 0 && std::memcmp(back.data(), blob, static_cast<size_t>(length)) != 0) std::abort();
  return 0;
}
