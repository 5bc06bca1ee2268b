/*
 * Turns the first six characters of a string into a colour, read as RRGGBB hex digits in either
 * case. Anything after them is ignored. A null, short or non-hex string logs a warning naming who
 * and returns a default krel_rgb.
 */
#include <cctype>

#include "client/drawing/krel_rgb.h"
#include "core/log.h"

namespace {

// Returns -1 for any character that is not a hex digit, which the caller treats as failure.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

krel_rgb GetColorFromHexString(const char* text, const char* who) {
  int digits[6];
  for (int i = 0; i < 6; ++i) {
    // Checks for the terminator before reading each character, so a short string is never read
    // past its end.
    if (!text || !text[i]) {
      if (debug_level > 1) log_printf("Warning in %s::GetColorFromHexString() - string too short.\n", who);
      return krel_rgb();
    }
    digits[i] = hex_value(text[i]);
  }
  for (int d : digits) {
    if (d < 0) {
      if (debug_level > 1)
        log_printf("Warning in %s::GetColorFromHexString() - string doesn't appear to be hex.\n", who);
      return krel_rgb();
    }
  }
  // For example, "FF8000" gives red 255, green 128, blue 0.
  return krel_rgb(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
}
