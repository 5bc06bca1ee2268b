// The four ANSI palettes (three intensities of eight colours); each display's interpreter holds
// the one its window's look chooses.
#pragma once

#include "client/drawing/krel_rgb.h"

struct ansi_palette {
  krel_rgb colour[24];  // white, red, yellow, green, cyan, blue, purple, default; each dim, normal, bright
};

// Colour display modes: 0 default, 1 bright, 2 ZMud-style, 3 GMud-style.
const ansi_palette& palette_for_mode(int mode);
const char* palette_mode_name(int mode);  // "default", "bright", "ZMud-style", "GMud-style"
// The RGB of colour code (0 or '1'..'7') at the intensity the flags choose; false for a bad code.
bool palette_lookup(const ansi_palette& palette, int color_code, int attribute_flags, krel_rgb* out);
