// Folds arbitrary bytes: the output is printable ASCII (plus tab, line feed, carriage return),
// stays within its bounds, and the byte-at-a-time decoder agrees with the one-shot decoder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/string_buffer.h"
#include "core/transliterate.h"

namespace {

// True when every byte is tab, LF, CR or 32 to 126; a length of 0 gives true.
bool game_text(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!(c == 9 || c == 10 || c == 13 || (c >= 32 && c <= 126))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);  // owns the NUL after the bytes

  krel_string_buffer buffer;
  transliterate_append(text.c_str(), buffer);
  if (!game_text(buffer.text(), static_cast<size_t>(buffer.length()))) std::abort();

  // array_size is 0 to 39 from the first byte, or 7 for empty input; the eight '#' bytes after it
  // reveal any write past array_size.
  int array_size = size ? data[0] % 40 : 7;
  std::vector<char> array(static_cast<size_t>(array_size) + 8, '#');
  int written = transliterate_into(text.c_str(), array.data(), array_size);
  // With size 0 nothing may be written; otherwise at most array_size minus 1 characters, leaving
  // room for the NUL, e.g. array_size 1 allows 0.
  if (array_size == 0 ? written != 0 : (written < 0 || written > array_size - 1)) std::abort();
  if (array_size > 0 && (array[static_cast<size_t>(written)] != 0 || !game_text(array.data(), written))) std::abort();
  // The bounded result must be a prefix of the unbounded one.
  if (array_size > 0 && std::strncmp(array.data(), buffer.text(), static_cast<size_t>(written)) != 0) std::abort();
  for (size_t i = static_cast<size_t>(array_size); i < array.size(); ++i)
    if (array[i] != '#') std::abort();

  std::vector<uint32_t> whole, pieces;
  uint32_t cp = 0;
  // Each pointer utf8_next returns must stay within the string, at most at its terminating NUL.
  for (const char* p = utf8_next(text.c_str(), &cp); p; p = utf8_next(p, &cp)) {
    if (p > text.c_str() + text.size()) std::abort();
    whole.push_back(cp);
  }
  krel_utf8_stream_decoder decoder;
  uint32_t out[2];
  // Bytes are fed only up to the first NUL, matching where text.c_str() ends; feed yields up to
  // two code points, and finish flushes any pending one.
  for (size_t i = 0; i < size && data[i] != 0; ++i) {
    int n = decoder.feed(data[i], out);
    for (int k = 0; k < n; ++k) pieces.push_back(out[k]);
  }
  if (decoder.finish(cp)) pieces.push_back(cp);
  if (whole != pieces) std::abort();
  return 0;
}
