/*
 * Checks the krel_bitmap drawing primitives pixel by pixel: lines and points clip to the bitmap,
 * filled rectangles and circles cover inclusive extents, and gradients step across their area. It
 * also checks that polygons log and skip fewer than three points, that copies clip and either copy
 * or blend alpha, and that glyphs blend coverage between foreground and background. The last tests
 * cover edges and frames, hex colour parsing, the named background themes, and whether a pattern
 * redraws the same pixels for the same theme and style.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "client/drawing/glyph_font.h"
#include "core/log.h"

namespace {

const krel_rgb black(0, 0, 0), white(255, 255, 255), red(255, 0, 0), blue(0, 0, 255);

// Counts the pixels whose rgb_at equals c across the whole bitmap; most checks below rest on it.
int count_colour(const krel_bitmap& b, krel_rgb c) {
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) n += b.rgb_at(x, y) == c;
  return n;
}

TEST(krel_bitmap, points_lines_and_clipping) {
  krel_bitmap b(20, 20);
  b.Clear(black);
  b.DrawLine(5, 5, 5, 5, red);
  EXPECT_EQ(count_colour(b, red), 1);
  // The line runs from x = −10 to 30, but only the 20 columns inside are drawn.
  b.DrawLine(-10, 3, 30, 3, blue);
  EXPECT_EQ(count_colour(b, blue), 20);
  b.DrawLine(0, 0, 19, 19, white);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(b.rgb_at(i, i), white);
  // Both points lie one past an edge and neither is written; the diagonal has already overwritten
  // the single red pixel at (5, 5).
  b.SetPixel(-1, 0, red);
  b.SetPixel(0, 20, red);
  EXPECT_EQ(count_colour(b, red), 0) << "the diagonal covered (5, 5); nothing outside was drawn";
  b.SetPixel(7, 7, red);
  EXPECT_EQ(b.pixel(7, 7) >> 24, 255u) << "SetPixel keeps alpha";
}

TEST(krel_bitmap, filled_shapes) {
  krel_bitmap a(16, 16), b(16, 16);
  a.Clear(black);
  b.Clear(black);
  // Corners may come in either order and are inclusive: 2..10 on both axes is 9 × 9 = 81 pixels.
  a.DrawFilledRectangle(10, 10, 2, 2, red);
  b.DrawFilledRectangle(2, 2, 10, 10, red);
  EXPECT_EQ(count_colour(a, red), 81);
  EXPECT_EQ(count_colour(b, red), 81);
  a.DrawFilledRectangle(-100, -100, 100, 100, blue);
  EXPECT_EQ(count_colour(a, blue), 256);

  krel_bitmap c(9, 9);
  c.Clear(black);
  // Radius 0 fills the centre only; with radius 2, the point 2 above the centre is inside and the
  // corner (2, 2) is not.
  c.DrawFilledCircle(4, 4, 0, white);
  EXPECT_EQ(count_colour(c, white), 1);
  c.DrawFilledCircle(4, 4, 2, red);
  EXPECT_EQ(c.rgb_at(4, 2), red);
  EXPECT_EQ(c.rgb_at(2, 2), black);
  // A radius of 50000 leaves the bitmap untouched, while radius 100 at a corner covers all 81
  // pixels.
  c.DrawFilledCircle(4, 4, 50000, blue);
  EXPECT_EQ(count_colour(c, blue), 0);
  c.DrawFilledCircle(0, 0, 100, blue);
  EXPECT_EQ(count_colour(c, blue), 81);
}

TEST(krel_bitmap, gradients_blend_across_the_rectangle) {
  krel_bitmap b(4, 3);
  b.Clear(black);
  // Over columns 0..3 the red values 50 and 200 fit 250 × (x + 1) / 5, and over rows 0..2 the
  // greens fit 200 × (y + 1) / 4; the line starts at its first colour exactly, with 150 at x = 3.
  b.DrawXGradientRectangle(0, 0, 3, 2, krel_rgb(0, 0, 0), krel_rgb(250, 0, 0));
  EXPECT_EQ(b.rgb_at(0, 0).red, 50);
  EXPECT_EQ(b.rgb_at(3, 2).red, 200);
  b.DrawYGradientRectangle(0, 0, 3, 2, krel_rgb(0, 0, 0), krel_rgb(0, 200, 0));
  EXPECT_EQ(b.rgb_at(1, 0).green, 50);
  EXPECT_EQ(b.rgb_at(1, 2).green, 150);
  b.DrawGradientLine(0, 0, 3, 0, krel_rgb(0, 0, 0), krel_rgb(0, 0, 200));
  EXPECT_EQ(b.rgb_at(0, 0).blue, 0);
  EXPECT_EQ(b.rgb_at(3, 0).blue, 150);
}

TEST(krel_bitmap, polygons) {
  // The error goes to the log, so the log is pointed at a fresh temporary file, read back and
  // removed.
  char path[] = "/tmp/bitmap_log_XXXXXX";
  close(mkstemp(path));
  open_logfile(path);
  krel_bitmap b(12, 12);
  b.Clear(black);
  krel_point two[] = {{1, 1}, {5, 5}};
  b.DrawPolygon(2, two, 0, 0, red, blue);
  close_logfile();
  std::stringstream s;
  s << std::ifstream(path).rdbuf();
  std::remove(path);
  EXPECT_NE(s.str().find("Error in krel_bitmap::DrawPolygon(), only got 2 points, need a minimum of 3.\n"),
            std::string::npos);
  EXPECT_EQ(count_colour(b, red), 0);

  krel_point square[] = {{0, 0}, {6, 0}, {6, 6}, {0, 6}};
  // Offset by (2, 2), the square's red outline runs over 2..8 around a blue interior, 7 × 7 = 49
  // pixels in all.
  b.DrawPolygon(4, square, 2, 2, red, blue);
  EXPECT_EQ(b.rgb_at(5, 5), blue);
  EXPECT_EQ(b.rgb_at(2, 2), red);
  EXPECT_EQ(b.rgb_at(8, 5), red);
  EXPECT_EQ(b.rgb_at(5, 8), red);
  EXPECT_EQ(b.rgb_at(9, 9), black);
  EXPECT_EQ(count_colour(b, red) + count_colour(b, blue), 49);
}

TEST(krel_bitmap, copies_clip_and_respect_alpha) {
  krel_bitmap source(4, 4);
  source.Clear(krel_rgb(200, 100, 50));
  // The top-left pixel keeps the same colour but has alpha 128; the others are opaque.
  source.row(0)[0] = 0x80c86432u;  // alpha 128
  krel_bitmap dest(6, 6);
  dest.Clear(black);
  // At (4, 4) only a 2 × 2 corner fits in the 6 × 6 target, and the raw pixel, alpha included, is
  // copied.
  dest.DrawBitmapIgnoreAlpha(source, 4, 4);
  EXPECT_EQ(count_colour(dest, krel_rgb(200, 100, 50)), 4);
  EXPECT_EQ(dest.pixel(4, 4) >> 24, 0x80u);
  dest.Clear(black);
  // Offset −1 puts source (1, 1) at (0, 0), and opaque blending gives 199, 99, 49 at 255/256
  // strength; next, the half-alpha pixel over black gives half: 100, 50, 25.
  dest.DrawBitmapUseAlpha(source, -1, -1);
  EXPECT_EQ(dest.rgb_at(0, 0), krel_rgb(199, 99, 49));
  dest.DrawBitmapUseAlpha(source, 0, 0);
  EXPECT_EQ(dest.rgb_at(0, 0), krel_rgb(100, 50, 25));
}

TEST(krel_bitmap, glyphs_and_text) {
  krel_bitmap glyph(1, 1);
  glyph.Clear(white);
  krel_bitmap b(3, 1);
  b.Clear(black);
  // Full white coverage over black comes out at 254, the same 255/256 scale.
  b.DrawTextGlyph(glyph, 0, 0, white, black);
  EXPECT_EQ(b.rgb_at(0, 0), krel_rgb(254, 254, 254));
  b.Clear(krel_rgb(10, 20, 30));
  glyph.Clear(black);
  b.DrawTextGlyphTransparent(glyph, 0, 0, white);
  EXPECT_EQ(b.rgb_at(0, 0), krel_rgb(10, 20, 30)) << "zero coverage leaves the pixel";
  b.DrawTextGlyph(glyph, 1, 0, white, red);
  EXPECT_EQ(b.rgb_at(1, 0), red) << "zero coverage writes the background";

  auto font = make_block_font(5, 7);
  // The block font has no glyph for 0xe9, so its width is 0; 'abc' is 3 × 5 = 15 wide.
  EXPECT_EQ(font->char_size(0xe9).width, 0);
  EXPECT_EQ(font->text_size("abc").width, 15);
  int table[256];
  font->fill_width_table(table);
  EXPECT_EQ(table[static_cast<unsigned char>('a')], 5);
  EXPECT_EQ(table[0xe9], 0);
  krel_bitmap line(30, 7);
  line.Clear(black);
  // DrawText returns the x after the last glyph, 2 + 2 × 5 = 12; a start at the right edge returns
  // 30 unchanged.
  EXPECT_EQ(line.DrawText(font->glyphs(), "ab", 2, 0, white, blue), 12);
  EXPECT_EQ(line.rgb_at(2, 0), blue);
  EXPECT_EQ(line.rgb_at(4, 3), krel_rgb(254, 254, 254));
  EXPECT_EQ(line.DrawText(font->glyphs(), "ab", 30, 0, white, blue), 30) << "start beyond the edge";
}

TEST(krel_bitmap, edges_and_frame) {
  krel_bitmap b(5, 4);
  b.Clear(black);
  // A left edge is a white outer column with a grey column inside it.
  b.DrawEdges(krel_bitmap::edge_left, nullptr);
  EXPECT_EQ(b.rgb_at(0, 2), white);
  EXPECT_EQ(b.rgb_at(1, 2), krel_rgb(128, 128, 128));
  b.Clear(black);
  // The frame leaves the corner (0, 0) alone but colours (1, 0) and (4, 2).
  b.DrawFrame(red);
  EXPECT_EQ(b.rgb_at(0, 0), black);
  EXPECT_EQ(b.rgb_at(1, 0), red);
  EXPECT_EQ(b.rgb_at(4, 2), red);
  EXPECT_EQ(b.rgb_at(2, 2), black);
}

TEST(krel_bitmap, colours_and_background_themes) {
  // Hex digits match in any case; five digits or a non-hex digit give black.
  EXPECT_EQ(GetColorFromHexString("fF8000"), krel_rgb(255, 128, 0));
  EXPECT_EQ(GetColorFromHexString("12345"), black);
  EXPECT_EQ(GetColorFromHexString("12g456"), black);
  EXPECT_STREQ(background_theme(90).name, "grey");
  EXPECT_STREQ(background_theme(3).name, "blue");
  EXPECT_STREQ(background_theme(40).name, "brown");
  krel_bitmap a(40, 30), b(40, 30);
  for (int style = 1; style <= 5; ++style) {
    // Two separate bitmaps drawn with the same theme, style and size must match pixel for pixel
    // for each of the five styles.
    draw_background_pattern(a, background_theme(40), style);
    draw_background_pattern(b, background_theme(40), style);
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << "style " << style;
  }
}

}  // namespace
