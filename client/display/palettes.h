// The four ANSI palettes (three intensities of eight colours) and the process-wide choice.
#pragma once

#include "client/drawing/krel_rgb.h"

struct ansi_palette {
  krel_rgb colour[24];  // white, red, yellow, green, cyan, blue, purple, default; each dim, normal, bright
};

// Colour display modes: 0 default, 1 bright, 2 ZMud-style, 3 GMud-style.
const ansi_palette& palette_for_mode(int mode);
const ansi_palette& current_palette();
void select_palette(int mode);  // font_colors_setting applies the configuration's mode through it
const char* palette_mode_name(int mode);  // "default", "bright", "ZMud-style", "GMud-style"
// The RGB of colour code (0 or '1'..'7') at the intensity the flags choose; false for a bad code.
bool palette_lookup(const ansi_palette& palette, int color_code, int attribute_flags, krel_rgb* out);
