// krel_status_bar_model: what the status bar shows (status icons, the in-game time of day, the
// round-trip ping and the scroll-lock padlock), where each item goes for a given size, the
// drawing and the tooltips. The sky bar in the middle is a window of its own; the layout here
// gives its rectangle. No toolkit.
#pragma once

#include <string>

#include "client/drawing/glyph_font.h"
#include "client/widget_base/status_frame.h"

struct krel_status_bar_layout {
  int lock_x = 0, lock_end = 0;
  int ping_x = 0, ping_end = 0;
  int time_x = 0, time_end = 0;
  int sky_x = 100, sky_y = 1, sky_width = 21, sky_height = 1;
  int text_y = 0;
  bool operator==(const krel_status_bar_layout&) const = default;
};

class krel_status_bar_model {
 public:
  static constexpr int frame_edges = 15;

  // Each returns true when the picture changes.
  bool set_ping(int ms);
  bool set_time(const char* text);
  bool set_icons(const int icons[5]);
  // Disconnect: no ping, no time, default colour, no icons.
  void reset();

  int ping() const { return ping_; }
  const std::string& time_text() const { return time_text_; }
  krel_rgb time_colour() const { return time_colour_; }
  bool icon(int index) const { return icons_[index] != 0; }

  // Width and height of the client area; the ping field widens for a ping of more digits.
  void lay_out(int width, int height, const krel_prerendered_font& font);
  const krel_status_bar_layout& layout() const { return layout_; }

  // held: the main scrollback holds its view (the padlock shows).
  void render(krel_bitmap& bitmap, const krel_prerendered_font& font, bool held, frame_flash_state flash) const;
  // The tooltip for the pointer at x ("" for none).
  const char* tooltip_at(int x, bool held) const;
  bool in_lock(int x) const { return x >= layout_.lock_x && x <= layout_.lock_end; }

 private:
  int ping_ = 0;
  std::string time_text_;
  krel_rgb time_colour_{192, 192, 192};
  int icons_[5] = {};
  krel_status_bar_layout layout_;
};
