// krel_bitmap: the program's software renderer over a 32-bit pixel buffer (bytes blue, green,
// red, alpha in memory). Every primitive clips to the bitmap. The toolkit only carries the
// finished pixels to the screen, so everything here runs and is tested without a display.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "client/drawing/krel_rgb.h"

class krel_bitmap;

// 128 glyph bitmaps indexed by character code modulo 128; a missing glyph draws nothing and
// advances nothing. Coverage is read from each glyph's green byte.
struct krel_glyph_font {
  const krel_bitmap* glyph[128] = {};
};

struct krel_point {
  int x = 0;
  int y = 0;
};

struct krel_text_extent {
  int width = 0;
  int height = 0;
};

class krel_bitmap {
 public:
  krel_bitmap();  // 16 x 16
  krel_bitmap(int width, int height);
  krel_bitmap(int width, int height, const uint32_t* argb_pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels as 0xAARRGGBB words (little-endian memory order blue, green, red, alpha).
  uint32_t* row(int y) { return pixels_.data() + size_t(y) * size_t(width_); }
  const uint32_t* row(int y) const { return pixels_.data() + size_t(y) * size_t(width_); }
  uint32_t pixel(int x, int y) const;  // 0 outside
  krel_rgb rgb_at(int x, int y) const;
  void resize(int width, int height);  // contents cleared to opaque black

  void Clear(krel_rgb colour);
  void ClearAlpha();
  void SetPixel(int x, int y, krel_rgb colour);
  void DrawLine(int x1, int y1, int x2, int y2, krel_rgb colour);
  void DrawGradientLine(int x1, int y1, int x2, int y2, krel_rgb colour1, krel_rgb colour2);
  void DrawFilledRectangle(int x1, int y1, int x2, int y2, krel_rgb colour);
  void DrawFilledCircle(int x, int y, double r, krel_rgb colour);
  void DrawXGradientRectangle(int x1, int y1, int x2, int y2, krel_rgb colour1, krel_rgb colour2);
  void DrawYGradientRectangle(int x1, int y1, int x2, int y2, krel_rgb colour1, krel_rgb colour2);
  void DrawPolygon(int count, const krel_point* points, int dx, int dy, krel_rgb edge, krel_rgb fill);
  void DrawBitmapIgnoreAlpha(const krel_bitmap& source, int x, int y);
  void DrawBitmapUseAlpha(const krel_bitmap& source, int x, int y);
  void DrawTextGlyph(const krel_bitmap& glyph, int x, int y, krel_rgb fg, krel_rgb bg);
  void DrawTextGlyphTransparent(const krel_bitmap& glyph, int x, int y, krel_rgb fg);
  // Returns the x after the last glyph.
  int DrawText(const krel_glyph_font& font, const char* text, int x, int y, krel_rgb fg, krel_rgb bg);
  int DrawTextTransparent(const krel_glyph_font& font, const char* text, int x, int y, krel_rgb fg);
  // The same for a counted run of bytes (the scrollback draws runs that are not terminated).
  int DrawTextRunTransparent(const krel_glyph_font& font, const char* text, int count, int x, int y,
                             krel_rgb fg);
  static krel_text_extent TextExtent(const krel_glyph_font& font, const char* text);
  void DrawEdges(int flags, const krel_rgb* colour);
  void DrawFrame(krel_rgb colour);

  enum { edge_top = 1, edge_right = 2, edge_bottom = 4, edge_left = 8 };
  static constexpr int max_polygon_points = 1000;

 private:
  void fill_row_span(int y, int x1, int x2, uint32_t value);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint32_t> pixels_;
};

constexpr uint32_t krel_pixel_opaque(krel_rgb c) { return 0xff000000u | c.packed(); }

// Background themes for window backgrounds.
struct krel_background_theme {
  const char* name;
  int index;
  krel_rgb a, b, c;
};

// The theme with that index; an unknown index logs and gives "blue".
const krel_background_theme& background_theme(int index);
// Draws the theme's pattern of that style (theme_bg_setting) over the whole bitmap; the same size
// gives the same picture.
void draw_background_pattern(krel_bitmap& bitmap, const krel_background_theme& theme, int style);
