/*
 * Implements the bitmap primitives over a row-major vector of 0xAARRGGBB words. Primitives built
 * on SetPixel or with_rgb keep each pixel's existing alpha byte. Clear, filled rectangles, circles
 * and edges write fully opaque pixels instead. Lines use Bresenham stepping with per-pixel
 * clipping, filled shapes go through fill_row_span, and text mixes colours using each glyph's
 * green byte as coverage.
 */
#include "client/drawing/krel_bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/log.h"

namespace {

// Keeps the top (alpha) byte and replaces the colour bytes. Each channel is masked to 8 bits, so a
// value of 256 wraps to 0.
inline uint32_t with_rgb(uint32_t old, int r, int g, int b) {
  return (old & 0xff000000u) | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
inline int red_of(uint32_t p) { return int((p >> 16) & 255); }
inline int green_of(uint32_t p) { return int((p >> 8) & 255); }
inline int blue_of(uint32_t p) { return int(p & 255); }
inline int alpha_of(uint32_t p) { return int(p >> 24); }

}  // namespace

krel_bitmap::krel_bitmap() : krel_bitmap(16, 16) {}

krel_bitmap::krel_bitmap(int width, int height) { resize(width, height); }

krel_bitmap::krel_bitmap(int width, int height, const uint32_t* argb_pixels) {
  resize(width, height);
  // Copies width times height words, so argb_pixels must hold at least that many.
  if (argb_pixels) std::copy(argb_pixels, argb_pixels + pixels_.size(), pixels_.begin());
}

void krel_bitmap::resize(int width, int height) {
  // Negative sizes clamp to 0, which gives an empty buffer that every primitive then clips away.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pixels_.assign(size_t(width_) * size_t(height_), 0xff000000u);
}

uint32_t krel_bitmap::pixel(int x, int y) const {
  // Coordinates outside the bitmap read as 0, which is transparent black.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return row(y)[x];
}

krel_rgb krel_bitmap::rgb_at(int x, int y) const {
  uint32_t p = pixel(x, y);
  return krel_rgb(red_of(p), green_of(p), blue_of(p));
}

// Also sets alpha to 255 on every pixel.
void krel_bitmap::Clear(krel_rgb colour) { std::fill(pixels_.begin(), pixels_.end(), krel_pixel_opaque(colour)); }

void krel_bitmap::ClearAlpha() {
  // Makes every pixel opaque and leaves its colour unchanged.
  for (uint32_t& p : pixels_) p |= 0xff000000u;
}

void krel_bitmap::SetPixel(int x, int y, krel_rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // A point outside the bitmap is dropped silently. The alpha byte is kept.
  uint32_t& p = row(y)[x];
  p = with_rgb(p, colour.red, colour.green, colour.blue);
}

// Both endpoints are drawn, and the line steps one pixel at a time along its longer axis. For
// (0,0) to (4,2) the error starts at 2, and the line visits (0,0), (1,0), (2,1), (3,1), (4,2).
void krel_bitmap::DrawLine(int x1, int y1, int x2, int y2, krel_rgb colour) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  if (dx >= dy) {
    int error = dx / 2;
    for (int i = 0, x = x1, y = y1; i <= dx; ++i, x += sx) {
      SetPixel(x, y, colour);
      error -= dy;
      if (error < 0) {
        y += sy;
        error += dx;
      }
    }
  } else {
    int error = dy / 2;
    for (int i = 0, x = x1, y = y1; i <= dy; ++i, y += sy) {
      SetPixel(x, y, colour);
      error -= dx;
      if (error < 0) {
        x += sx;
        error += dy;
      }
    }
  }
}

void krel_bitmap::DrawGradientLine(int x1, int y1, int x2, int y2, krel_rgb c1, krel_rgb c2) {
  int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  int major = std::max(dx, dy), minor = std::min(dx, dy);
  // Colours are carried in 8.8 fixed point and step by the difference divided by (major + 1), so
  // the last pixel stops short of c2. From red 0 to 255 over major 3, the step is 16320 and the
  // pixels get 0, 63, 127, 191.
  int r = c1.red * 256, g = c1.green * 256, b = c1.blue * 256;
  int dr = (c2.red - c1.red) * 256 / (major + 1), dg = (c2.green - c1.green) * 256 / (major + 1),
      db = (c2.blue - c1.blue) * 256 / (major + 1);
  int error = major / 2;
  int x = x1, y = y1;
  for (int i = 0; i <= major; ++i) {
    SetPixel(x, y, krel_rgb(r >> 8, g >> 8, b >> 8));
    r += dr;
    g += dg;
    b += db;
    if (dx >= dy) x += sx; else y += sy;
    error -= minor;
    if (error < 0) {
      if (dx >= dy) y += sy; else x += sx;
      error += major;
    }
  }
}

// Fills x1 to x2 inclusive after clipping both to the row. It writes value as it is, alpha byte
// included.
void krel_bitmap::fill_row_span(int y, int x1, int x2, uint32_t value) {
  if (y < 0 || y >= height_) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width_ - 1);
  if (x1 > x2) return;
  std::fill(row(y) + x1, row(y) + x2 + 1, value);
}

void krel_bitmap::DrawFilledRectangle(int x1, int y1, int x2, int y2, krel_rgb colour) {
  // Corners may come in any order. Rows are clipped here and columns inside fill_row_span.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  y1 = std::max(y1, 0);
  y2 = std::min(y2, height_ - 1);
  uint32_t value = krel_pixel_opaque(colour);
  for (int y = y1; y <= y2; ++y) fill_row_span(y, x1, x2, value);
}

// Radii above 44000 draw nothing. Each row gets the largest half-width h with h squared at most
// floor((r + 0.5) * r) minus dy squared, which rounds the edge outward. For r = 2 the limit is 5,
// and the rows are 3, 5, 5, 5, 3 pixels wide.
void krel_bitmap::DrawFilledCircle(int x, int y, double r, krel_rgb colour) {
  if (r < 0) r = 0;
  if (r > 44000) return;
  long long f = (long long)std::floor(r) + 1;
  long long big_r = (long long)std::floor((r + 0.5) * r);
  uint32_t value = krel_pixel_opaque(colour);
  long long top = std::max<long long>(y - f, 0), bottom = std::min<long long>(y + f, height_ - 1);
  for (long long yy = top; yy <= bottom; ++yy) {
    long long v = big_r - (yy - y) * (yy - y);
    if (v < 0) continue;
    long long h = (long long)std::sqrt((double)v);
    while (h * h > v) --h;
    while ((h + 1) * (h + 1) <= v) ++h;
    // The clamp to -1 and width_ keeps the values within int; fill_row_span then clips to the row.
    fill_row_span(int(yy), int(std::max<long long>(x - h, -1)), int(std::min<long long>(x + h, width_)), value);
  }
}

namespace {
// Step k of n between two colours, in 8.8 fixed point as the gradients have always been drawn.
krel_rgb gradient_step(krel_rgb c1, krel_rgb c2, int k, int n) {
  // Returns step k of n from c1 to c2 per channel: (a*256 + k*(b-a)*256/n) >> 8.
  auto channel = [k, n](int a, int b) { return (a * 256 + k * ((b - a) * 256) / n) >> 8; };
  krel_rgb c;
  c.red = channel(c1.red, c2.red);
  c.green = channel(c1.green, c2.green);
  c.blue = channel(c1.blue, c2.blue);
  return c;
}
}  // namespace

void krel_bitmap::DrawXGradientRectangle(int x1, int y1, int x2, int y2, krel_rgb c1, krel_rgb c2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // With n equal to the width plus 1 and k running from 1 to the width, neither end colour is
  // reached. For x1 = 0, x2 = 2 and red 0 to 255, the columns get 63, 127, 191. The alpha of each
  // pixel is kept.
  int n = x2 - x1 + 2;
  int top = std::max(y1, 0), bottom = std::min(y2, height_ - 1);
  int left = std::max(x1, 0), right = std::min(x2, width_ - 1);
  for (int x = left; x <= right; ++x) {
    krel_rgb c = gradient_step(c1, c2, x - x1 + 1, n);
    for (int y = top; y <= bottom; ++y) row(y)[x] = with_rgb(row(y)[x], c.red, c.green, c.blue);
  }
}

void krel_bitmap::DrawYGradientRectangle(int x1, int y1, int x2, int y2, krel_rgb c1, krel_rgb c2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // The same stepping as the X gradient, applied to rows.
  int n = y2 - y1 + 2;
  int top = std::max(y1, 0), bottom = std::min(y2, height_ - 1);
  int left = std::max(x1, 0), right = std::min(x2, width_ - 1);
  for (int y = top; y <= bottom; ++y) {
    krel_rgb c = gradient_step(c1, c2, y - y1 + 1, n);
    uint32_t* p = row(y);
    for (int x = left; x <= right; ++x) p[x] = with_rgb(p[x], c.red, c.green, c.blue);
  }
}

void krel_bitmap::DrawPolygon(int count, const krel_point* points, int dx, int dy, krel_rgb edge, krel_rgb fill) {
  // Accepted point counts run from 3 to max_polygon_points minus 1. Any other count logs and draws
  // nothing.
  if (count < 3) {
    if (debug_level > 0)
      log_printf("Error in krel_bitmap::DrawPolygon(), only got %d points, need a minimum of 3.\n", count);
    return;
  }
  if (count >= max_polygon_points) {
    if (debug_level > 0)
      log_printf("Error in krel_bitmap::DrawPolygon(), got %d points, max is %d.\n", count, max_polygon_points);
    return;
  }
  struct edge_t {
    int top, bottom;
    double x, slope;
  };
  std::vector<edge_t> edges;
  // Every point is shifted by (dx, dy). Horizontal edges add nothing to the scanline crossings.
  // Each remaining edge stores its top row, bottom row, x at the top and slope, so its x at any
  // row can be computed.
  int min_y = points[0].y + dy, max_y = min_y;
  for (int i = 0; i < count; ++i) {
    krel_point a{points[i].x + dx, points[i].y + dy};
    krel_point b{points[(i + 1) % count].x + dx, points[(i + 1) % count].y + dy};
    min_y = std::min(min_y, a.y);
    max_y = std::max(max_y, a.y);
    if (a.y == b.y) continue;
    if (a.y > b.y) std::swap(a, b);
    edges.push_back({a.y, b.y, double(a.x), double(b.x - a.x) / double(b.y - a.y)});
  }
  // Rows are scanned half-open per edge (top included, bottom excluded), so a vertex shared by
  // two edges is counted once; the outline drawn afterwards closes the bottom rows.
  std::vector<double> xs;
  // For each row, the crossings are sorted and each pair is filled as a span. An odd count of
  // crossings only logs, and its last crossing is left unpaired.
  for (int y = min_y; y <= max_y; ++y) {
    xs.clear();
    for (auto& e : edges)
      if (e.top <= y && y < e.bottom) xs.push_back(e.x + e.slope * double(y - e.top));
    std::sort(xs.begin(), xs.end());
    if (xs.size() % 2 && debug_level > 1) log_printf("Error in DrawPolygon(), unclosed poly for draw line?\n");
    // The crossings are still collected and checked for rows outside the bitmap, but nothing is
    // filled there.
    if (y < 0 || y >= height_) continue;
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      DrawLine(int(std::lround(xs[i])), y, int(std::lround(xs[i + 1])), y, fill);
  }
  // The outline is drawn over the fill, so edge pixels always show the edge colour.
  for (int i = 0; i < count; ++i) {
    const krel_point& a = points[i];
    const krel_point& b = points[(i + 1) % count];
    DrawLine(a.x + dx, a.y + dy, b.x + dx, b.y + dy, edge);
  }
}

// Copies the clipped source rows word for word, alpha included. When the source lies entirely left
// or right of the bitmap, nothing is copied.
void krel_bitmap::DrawBitmapIgnoreAlpha(const krel_bitmap& source, int x, int y) {
  int x0 = std::max(x, 0), x1 = std::min(x + source.width(), width_);
  int y0 = std::max(y, 0), y1 = std::min(y + source.height(), height_);
  if (x0 >= x1) return;
  for (int yy = y0; yy < y1; ++yy) std::copy(source.row(yy - y) + (x0 - x), source.row(yy - y) + (x1 - x), row(yy) + x0);
}

// Each source colour is scaled by its own alpha / 256 and replaces the destination colour rather
// than mixing with it. The destination's alpha is kept. For example, red 200 at alpha 128 becomes
// 100, and alpha 255 gives at most 254.
void krel_bitmap::DrawBitmapUseAlpha(const krel_bitmap& source, int x, int y) {
  int x0 = std::max(x, 0), x1 = std::min(x + source.width(), width_);
  int y0 = std::max(y, 0), y1 = std::min(y + source.height(), height_);
  for (int yy = y0; yy < y1; ++yy) {
    const uint32_t* s = source.row(yy - y);
    uint32_t* d = row(yy);
    for (int xx = x0; xx < x1; ++xx) {
      uint32_t p = s[xx - x];
      int a = alpha_of(p);
      d[xx] = with_rgb(d[xx], red_of(p) * a / 256, green_of(p) * a / 256, blue_of(p) * a / 256);
    }
  }
}

// Coverage 0 writes exactly bg. Any other coverage mixes fg and bg over 256, so full coverage of
// 255 on 255 gives 254.
void krel_bitmap::DrawTextGlyph(const krel_bitmap& glyph, int x, int y, krel_rgb fg, krel_rgb bg) {
  int x0 = std::max(x, 0), x1 = std::min(x + glyph.width(), width_);
  int y0 = std::max(y, 0), y1 = std::min(y + glyph.height(), height_);
  for (int yy = y0; yy < y1; ++yy) {
    const uint32_t* s = glyph.row(yy - y);
    uint32_t* d = row(yy);
    for (int xx = x0; xx < x1; ++xx) {
      int c = green_of(s[xx - x]);
      if (c == 0) {
        d[xx] = with_rgb(d[xx], bg.red, bg.green, bg.blue);
      } else {
        d[xx] = with_rgb(d[xx], (bg.red * (255 - c) + fg.red * c) / 256, (bg.green * (255 - c) + fg.green * c) / 256,
                         (bg.blue * (255 - c) + fg.blue * c) / 256);
      }
    }
  }
}

// Coverage 0 leaves the pixel untouched, so the background shows through. Full coverage writes fg
// * 255 / 256, which matches DrawTextGlyph. Partial coverage mixes fg with the existing colour.
void krel_bitmap::DrawTextGlyphTransparent(const krel_bitmap& glyph, int x, int y, krel_rgb fg) {
  int x0 = std::max(x, 0), x1 = std::min(x + glyph.width(), width_);
  int y0 = std::max(y, 0), y1 = std::min(y + glyph.height(), height_);
  for (int yy = y0; yy < y1; ++yy) {
    const uint32_t* s = glyph.row(yy - y);
    uint32_t* d = row(yy);
    for (int xx = x0; xx < x1; ++xx) {
      uint32_t c = (s[xx - x] >> 8) & 255;
      if (c == 0) continue;
      uint32_t old = d[xx];
      if (c == 255) {
        d[xx] = with_rgb(old, fg.red * 255 / 256, fg.green * 255 / 256, fg.blue * 255 / 256);
        continue;
      }
      d[xx] = with_rgb(old, (fg.red * int(c) + red_of(old) * int(255 - c)) / 256,
                       (fg.green * int(c) + green_of(old) * int(255 - c)) / 256,
                       (fg.blue * int(c) + blue_of(old) * int(255 - c)) / 256);
    }
  }
}

int krel_bitmap::DrawText(const krel_glyph_font& font, const char* text, int x, int y, krel_rgb fg, krel_rgb bg) {
  // Returns x unchanged when there is no text or it starts right of or below the bitmap. Glyphs
  // past the right edge are still measured, and only clipped when drawn.
  if (!text || x >= width_ || y >= height_) return x;
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    // Bytes above 127 share glyphs with codes 0 to 127. A missing glyph neither draws nor
    // advances.
    const krel_bitmap* g = font.glyph[*p & 127];
    if (!g) continue;
    DrawTextGlyph(*g, x, y, fg, bg);
    x += g->width();
  }
  return x;
}

int krel_bitmap::DrawTextTransparent(const krel_glyph_font& font, const char* text, int x, int y, krel_rgb fg) {
  if (!text) return x;
  int count = 0;
  while (text[count]) ++count;
  return DrawTextRunTransparent(font, text, count, x, y, fg);
}

int krel_bitmap::DrawTextRunTransparent(const krel_glyph_font& font, const char* text, int count, int x, int y,
                                        krel_rgb fg) {
  if (!text || x >= width_ || y >= height_) return x;
  // Unlike DrawText, this stops once x reaches the right edge, so the returned x is not the full
  // run width.
  for (int i = 0; i < count && x < width_; ++i) {
    const krel_bitmap* g = font.glyph[(unsigned char)text[i] & 127];
    if (!g) continue;
    DrawTextGlyphTransparent(*g, x, y, fg);
    x += g->width();
  }
  return x;
}

krel_text_extent krel_bitmap::TextExtent(const krel_glyph_font& font, const char* text) {
  krel_text_extent e;
  if (!text) return e;
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    const krel_bitmap* g = font.glyph[*p & 127];
    if (!g) continue;
    e.width += g->width();
    // Widths add up, but the height is that of the last glyph found, not the tallest. Text with no
    // glyphs gives 0 by 0.
    e.height = g->height();
  }
  return e;
}

// flags combines the edge_ bits. Left and right edges are two columns wide, top and bottom one
// row, all opaque. With no colour given, they are white except the second left column, which is
// grey.
void krel_bitmap::DrawEdges(int flags, const krel_rgb* colour) {
  krel_rgb white(255, 255, 255), grey(128, 128, 128);
  uint32_t main = krel_pixel_opaque(colour ? *colour : white);
  uint32_t second_left = krel_pixel_opaque(colour ? *colour : grey);
  auto column = [&](int x, uint32_t value) {
    if (x < 0 || x >= width_) return;
    for (int y = 0; y < height_; ++y) row(y)[x] = value;
  };
  if (flags & edge_left) {
    column(0, main);
    column(1, second_left);
  }
  if (flags & edge_right) {
    // On a bitmap narrower than 2 pixels the second column falls outside it and is skipped.
    column(width_ - 1, main);
    column(width_ - 2, main);
  }
  if (flags & edge_top) fill_row_span(0, 0, width_ - 1, main);
  if (flags & edge_bottom) fill_row_span(height_ - 1, 0, width_ - 1, main);
}

void krel_bitmap::DrawFrame(krel_rgb colour) {
  int w = width_, h = height_;
  // Each side stops one pixel short of the corners. The corners are then set to black, and alpha
  // is kept throughout.
  DrawLine(1, 0, w - 2, 0, colour);
  DrawLine(1, h - 1, w - 2, h - 1, colour);
  DrawLine(0, 1, 0, h - 2, colour);
  DrawLine(w - 1, 1, w - 1, h - 2, colour);
  krel_rgb black(0, 0, 0);
  SetPixel(0, 0, black);
  SetPixel(w - 1, 0, black);
  SetPixel(0, h - 1, black);
  SetPixel(w - 1, h - 1, black);
}
