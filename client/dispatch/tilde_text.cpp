/*
 * Translates channel text with tilde colour codes into ANSI text, or strips the codes. Both
 * functions walk the text once, and a tilde holds its decision until the byte after it is seen.
 */
#include "client/dispatch/tilde_text.h"

namespace {

// The ANSI sequence for a tilde code, or null for a byte that is no code.
const char* ansi_for(char code) {
  switch (code) {
    case 'B': return "\x1b[34m";
    case 'C': return "\x1b[36m";
    case 'F': return "\x1b[2m";  // dim
    case 'G': return "\x1b[32m";
    case 'H': return "\x1b[1m";  // bright
    case 'O': return "\x1b[0m";
    case 'P': return "\x1b[35m";
    case 'R': return "\x1b[31m";
    case 'W': return "\x1b[37m";
    case 'Y': return "\x1b[33m";
    default: return nullptr;
  }
}

}  // namespace

std::string tilde_text_to_ansi(std::string_view tilde_text) {
  std::string out;
  out.reserve(tilde_text.size() + tilde_text.size() / 4);
  bool pending = false;
  for (char c : tilde_text) {
    if (pending) {
      pending = false;
      if (const char* sequence = ansi_for(c)) {
        out += sequence;
        continue;
      }
      out += '~';
      // The tilde of an unknown code is written. A second tilde is consumed here, so "~~" gives
      // one tilde, while any other byte falls through and is kept as text, unless it is ESC.
      if (c == '~') continue;
    }
    if (c == '~') {
      pending = true;
    } else if (c != '\x1b') {
      out += c;
    }
  }
  if (pending) out += '~';
  return out;
}

std::string without_tilde_codes(std::string_view tilde_text) {
  std::string out;
  out.reserve(tilde_text.size());
  for (size_t i = 0; i < tilde_text.size(); ++i) {
    if (tilde_text[i] != '~') {
      out += tilde_text[i];
    } else if (i + 1 < tilde_text.size() && tilde_text[++i] == '~') {
      out += '~';
    }
  }
  return out;
}
