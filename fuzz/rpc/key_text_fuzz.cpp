// Public key text import fed arbitrary text; an imported key is exported and checked again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "krel_rpc/krk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.c_str();  // key texts end at the first NUL
  krk key;
  if (key.ipkt(text.c_str())) {
    std::string again;
    key.epkt(again);
    krk copy;
    copy.ipkt(again.c_str());
    krk::vpks(key, copy);
    key.vss("0123456789abcdef", "AAAA");
  }
  return 0;
}
