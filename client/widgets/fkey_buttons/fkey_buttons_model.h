// The function-key buttons as data: what a "bfN" tag does, the two label lines that fit a button,
// the panel's squares and the pictures, drawn without the toolkit.
#pragma once

#include <string>

#include "client/drawing/glyph_font.h"
#include "client/widget_base/button_themes.h"

inline constexpr int fkey_button_count = 8;

struct fkey_setup {
  enum class result { ignored, bogus, reset, defined };
  result outcome = result::ignored;
  int number = 0;
  std::string label;
};

// tag "bf1".."bf8" sets a button; 9..12 are ignored silently; other numbers are bogus (logged).
fkey_setup parse_fkey_setup(const char* tag, const char* text);

struct fkey_label_lines {
  std::string line1, line2;
};

// Algorithm of the two lines: whole words on line 1, the rest on line 2, both cut to width - 2.
fkey_label_lines split_fkey_label(const std::string& label, int width, const krel_prerendered_font& font);

struct fkey_rect {
  int x, y, side;
};
// Button n (0-based) in a panel at (x, y) of height h.
fkey_rect fkey_button_rect(int x, int y, int height, int index);

// One of the five pictures of a function-key button: caption "F<n>" in white at the top left and,
// when defined, the label lines below it.
void draw_fkey_picture(krel_bitmap& bitmap, const krel_button_theme& theme, krel_button_picture picture, bool defined,
                       int number, const fkey_label_lines& lines, const krel_prerendered_font& small_font);

// The small font's size for a button font of that many points.
inline int fkey_small_font_points(int button_points) { return button_points * 3 / 4 < 1 ? 1 : button_points * 3 / 4; }
