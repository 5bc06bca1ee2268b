// The main window's generated background: one bitmap drawn with a background style and colour
// theme, grown in steps of 256 pixels and never shrunk, and drawn again only when the window
// outgrows it or the style or theme changes.
#pragma once

#include <memory>

#include "client/drawing/krel_bitmap.h"

class krel_window_background {
 public:
  enum class outcome { unchanged, kept, drawn };

  // Makes the bitmap cover width x height with setting (style) and theme; says what it did.
  outcome redraw(int width, int height, int setting, int theme);
  const krel_bitmap* bitmap() const { return bitmap_.get(); }
  int setting() const { return setting_; }
  int theme() const { return theme_; }

 private:
  std::unique_ptr<krel_bitmap> bitmap_;
  int setting_ = -1;
  int theme_ = -1;
};

// The size a background bitmap gets for a window of that size: rounded down to 256, plus 256.
int background_bitmap_extent(int window_extent, int old_extent);
