// A font whose glyphs 32..126 are already rendered into small bitmaps (white coverage on black),
// with the 256-entry width table text layout needs. The toolkit fills one from a native font;
// tests and benchmarks build a fixed-width one with make_block_font.
#pragma once

#include <memory>
#include <string>

#include "client/drawing/krel_bitmap.h"

class krel_prerendered_font {
 public:
  krel_prerendered_font() = default;
  krel_prerendered_font(const krel_prerendered_font&) = delete;
  krel_prerendered_font& operator=(const krel_prerendered_font&) = delete;

  void set_glyph(int code, std::unique_ptr<krel_bitmap> glyph);
  const krel_glyph_font& glyphs() const { return font_; }
  const krel_bitmap* glyph(int code) const { return font_.glyph[code & 127]; }
  // Width and height of c's glyph; 0, 0 outside 32..126.
  krel_text_extent char_size(int c) const;
  krel_text_extent text_size(const char* text) const { return krel_bitmap::TextExtent(font_, text); }
  // Pixel widths for every byte value; only 32..126 have glyphs, all others are 0 wide.
  void fill_width_table(int table[256]) const;
  // Height of 'f' (one less when compact), at least 1.
  int line_height() const;

  bool compact = false;
  int point_size = 9;
  // The face the glyphs come from; empty: the toolkit's fixed-pitch family.
  std::string face;

 private:
  std::unique_ptr<krel_bitmap> storage_[128];
  krel_glyph_font font_;
};

// A fixed-width font of width x height cells: each glyph a filled block with a one-pixel clear
// border (so letters are distinguishable from the background in pixel tests); ' ' is empty.
std::unique_ptr<krel_prerendered_font> make_block_font(int width, int height);
