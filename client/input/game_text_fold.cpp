/*
 * Folds UTF-8 to game text in two passes: transliterate_into fills a buffer of array_bytes, and
 * then only line feeds and printable ASCII are copied out.
 */
#include "client/input/game_text_fold.h"

#include <memory>

#include "core/transliterate.h"

std::string fold_to_game_text(const char* utf8, int array_bytes) {
  if (!utf8 || array_bytes <= 0) return {};
  auto folded = std::make_unique<char[]>(array_bytes);
  int count = transliterate_into(utf8, folded.get(), array_bytes);
  std::string out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    char c = folded[i];
    if (c == '\r') {
      out.push_back('\n');
      // A CRLF pair yields one line feed, because the LF after a CR is skipped.
      if (i + 1 < count && folded[i + 1] == '\n') ++i;
    } else if (c == '\t') {
      out.push_back(' ');
    } else if (c == '\n' || (c >= 32 && c <= 126)) {
      out.push_back(c);
    }
  }
  return out;
}
