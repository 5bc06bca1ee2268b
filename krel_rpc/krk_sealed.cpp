// Importing a key text that is kept sealed under a passphrase.
#include <openssl/crypto.h>

#include <memory>

#include "core/sealed_blob.h"
#include "krel_rpc/krk.h"

namespace {

constexpr int unsealed_capacity = 262144;

// Opens the blob into a wiped heap area, then imports the text with import.
template <typename Import>
int import_sealed(const void* blob, int length, const char* passphrase, Import import) {
  if (!blob || length <= 0 || !passphrase) return 0;
  std::unique_ptr<uint8_t[]> area(new uint8_t[unsealed_capacity + 1]);
  int n = open_sealed_blob(static_cast<const uint8_t*>(blob), length, passphrase, area.get(), unsealed_capacity);
  int result = 0;
  if (n > 0) {
    area[static_cast<size_t>(n)] = 0;
    result = import(reinterpret_cast<const char*>(area.get()));
  }
  OPENSSL_cleanse(area.get(), static_cast<size_t>(n > 0 ? n : 0) + 1);
  return result;
}

}  // namespace

int krk::import2(const void* blob, int length, const char* passphrase) {
  return import_sealed(blob, length, passphrase, [this](const char* text) { return ipkt(text); });
}

int krk::importv2(const void* blob, int length, const char* passphrase) {
  return import_sealed(blob, length, passphrase, [this](const char* text) { return ivkt(text); });
}
