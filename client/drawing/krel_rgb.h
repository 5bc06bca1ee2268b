// krel_rgb: a colour as three integers 0..255, the form every drawing primitive takes.
#pragma once

#include <cstdint>

struct krel_rgb {
  int red = 0;
  int green = 0;
  int blue = 0;

  constexpr krel_rgb() = default;
  constexpr krel_rgb(int r, int g, int b) : red(r), green(g), blue(b) {}
  static constexpr krel_rgb from_hex(uint32_t rrggbb) {
    return krel_rgb(int((rrggbb >> 16) & 255), int((rrggbb >> 8) & 255), int(rrggbb & 255));
  }
  constexpr uint32_t packed() const {
    return (uint32_t(red & 255) << 16) | (uint32_t(green & 255) << 8) | uint32_t(blue & 255);
  }
  friend constexpr bool operator==(const krel_rgb& a, const krel_rgb& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
};

// Reads RRGGBB from the first six characters (either case, no '#'); black and a warning when the
// text is too short or not hexadecimal. `who` names the caller in the warning.
krel_rgb GetColorFromHexString(const char* text, const char* who = "krel_textctrl");
