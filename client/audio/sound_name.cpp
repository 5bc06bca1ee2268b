#include "client/audio/sound_name.h"

#include <cstring>

const char* krel_sound_name_refusal(const char* name) {
  if (!name || !*name) return "the name is empty";
  if (name[0] == '/') return "it begins with '/'";
  if (std::strstr(name, "..")) return "it contains \"..\"";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    if (*p == '\\') return "it contains a backslash";
    if (*p < 0x20 || *p == 0x7f) return "it contains a control character";
  }
  // With no "..", no leading "/" and no backslash (which the file helpers also take as a
  // separator) every segment names something below the folder; the custom folder's base name is
  // the part after the first "/", which cannot begin a climb out either.
  return nullptr;
}

void krel_sound_name_for_log(const char* text, char* out, int size) {
  if (size < 1) return;
  if (!text) text = "(null)";
  int i = 0;
  for (; text[i] && i < size - 1; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out[i] = (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  }
  out[i] = 0;
}
