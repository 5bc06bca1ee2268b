/*
 * Compares each request with the style, theme and size the bitmap was last drawn at, then leaves
 * it, keeps a larger one, or grows it if needed and draws the pattern again, recording the new
 * style and theme.
 */
#include "client/drawing/window_background.h"

#include <algorithm>

#include "core/log.h"

int background_bitmap_extent(int window_extent, int old_extent) {
  // Rounds the larger of the two down to a multiple of 256 before adding 256, so 700 with an old
  // 512 gives 768, and exactly 512 also gives 768.
  return std::max(window_extent, old_extent) / 256 * 256 + 256;
}

krel_window_background::outcome krel_window_background::redraw(int width, int height, int setting, int theme) {
  bool same_look = bitmap_ && setting == setting_ && theme == theme_;
  if (same_look && bitmap_->width() == width && bitmap_->height() == height) {
    if (debug_level > 1) log_printf("krel_mw::redraw_background() - no change.\n");
    return outcome::unchanged;
  }
  if (same_look && bitmap_->width() >= width && bitmap_->height() >= height) return outcome::kept;
  if (!bitmap_ || bitmap_->width() < width || bitmap_->height() < height) {
    int old_width = bitmap_ ? bitmap_->width() : 0;
    int old_height = bitmap_ ? bitmap_->height() : 0;
    bitmap_ = std::make_unique<krel_bitmap>(background_bitmap_extent(width, old_width),
                                            background_bitmap_extent(height, old_height));
  }
  draw_background_pattern(*bitmap_, background_theme(theme), setting);
  setting_ = setting;
  theme_ = theme;
  return outcome::drawn;
}
