// Word, line and Base64 helpers over arbitrary server-sized text.
#include <cstdint>
#include <string>

#include "core/encoding.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    debug_level = 0;
    return true;
  }();
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);  // stops at the first NUL for the helpers
  const char* s = text.c_str();
  // Steps through the arguments until next_arg returns null; the results are discarded, so only
  // memory behaviour is checked.
  for (const char* p = s; p; p = next_arg(p)) {
    word_equal(p, "content-length:");
    word_in_list(p, "PUT POST GET");
    abbrev_match(p, "//disconnect", 6);
    abbrev_match_list(p, "connect restart start login rpcconnect", 3);
    prefix_match(p, "HTTP/1.1");
    int value = 0;
    parse_int(p, &value);
  }
  last_arg(s);
  // The empty body exercises only next_line's stepping.
  for (const char* line = s; line; line = next_line(line)) {
  }
  unsigned char decoded[64];
  // The 64-byte buffer bounds how much the decoder may write.
  base64_decode(decoded, sizeof decoded, s);
  krel_string_buffer encoded;
  // Encodes the raw bytes, including those past a NUL, capped at 4000.
  base64_encode(encoded, data, size < 4000 ? size : 4000);
  crc32(data, size);
  char small[16];
  safe_strcpy(small, s, sizeof small);
  return 0;
}
