// Renders a native fixed-pitch font into pre-rendered glyph bitmaps (white on black, one per
// character 32..126), the only place the drawing code meets the toolkit's fonts.
#pragma once

#include "client/drawing/glyph_font.h"

// Fills font with the glyphs of a fixed-pitch, normal-weight font of font.point_size points.
void render_native_font_glyphs(krel_prerendered_font& font);
