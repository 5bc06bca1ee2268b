#include "client/widgets/speech/speech_text.h"

namespace {

constexpr char escape = '\x1b';

// Past an escape sequence starting at i: ESC '[' parameters and one final byte, or ESC and one
// byte. A sequence the text ends in goes whole.
size_t skip_escape(std::string_view text, size_t i) {
  ++i;
  if (i >= text.size()) return i;
  if (text[i] != '[') return i + 1;
  ++i;
  while (i < text.size() && static_cast<unsigned char>(text[i]) >= 0x20 && static_cast<unsigned char>(text[i]) < 0x40) ++i;
  return i < text.size() ? i + 1 : i;
}

}  // namespace

std::string speakable_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool blank = false;
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == escape) {
      i = skip_escape(text, i);
      continue;
    }
    ++i;
    if (c < 0x20 || c == 0x7f || c == ' ') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += static_cast<char>(c);
  }
  return out;
}
