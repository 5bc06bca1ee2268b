/*
 * Owns the glyph bitmaps of a krel_prerendered_font and keeps the raw pointers in its
 * krel_glyph_font up to date, so bitmap drawing can use them. It answers size questions from those
 * bitmaps, and make_block_font builds a fixed-width font of filled blocks.
 */
#include "client/drawing/glyph_font.h"

#include <algorithm>

void krel_prerendered_font::set_glyph(int code, std::unique_ptr<krel_bitmap> glyph) {
  // Codes wrap to 0..127, so code 200 lands on slot 72. Replacing a slot frees the old bitmap, and
  // the raw pointer is updated to the new one.
  code &= 127;
  storage_[code] = std::move(glyph);
  font_.glyph[code] = storage_[code].get();
}

krel_text_extent krel_prerendered_font::char_size(int c) const {
  // Codes outside 32..126, and codes with no glyph, measure 0 by 0.
  if (c < 32 || c > 126 || !font_.glyph[c]) return {};
  return {font_.glyph[c]->width(), font_.glyph[c]->height()};
}

void krel_prerendered_font::fill_width_table(int table[256]) const {
  for (int i = 0; i < 256; ++i) table[i] = (i >= 32 && i <= 126 && font_.glyph[i]) ? font_.glyph[i]->width() : 0;
}

int krel_prerendered_font::line_height() const {
  // For example, a font with no 'f' glyph gives 0 and, when compact, -1; both are clamped to 1.
  int h = char_size('f').height - (compact ? 1 : 0);
  return std::max(h, 1);
}

std::unique_ptr<krel_prerendered_font> make_block_font(int width, int height) {
  auto font = std::make_unique<krel_prerendered_font>();
  for (int c = 32; c <= 126; ++c) {
    auto g = std::make_unique<krel_bitmap>(width, height);
    g->Clear(krel_rgb(0, 0, 0));
    // Fills columns and rows 1 to size minus 2, leaving a one-pixel black border. An 8-wide cell
    // is filled in columns 1 to 6.
    if (c != ' ') g->DrawFilledRectangle(1, 1, width - 2, height - 2, krel_rgb(255, 255, 255));
    font->set_glyph(c, std::move(g));
  }
  return font;
}
