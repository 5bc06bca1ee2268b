/*
 * Holds the status bar's data and turns it into a layout, pixels and tooltips. The setters report
 * whether anything changed, so the window repaints only when needed. lay_out places items right to
 * left from the padlock, and must run before render and tooltip_at, which both read the stored
 * layout.
 */
#include "client/widgets/status_bar/status_bar_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/widgets/status_bar/status_icons.h"

namespace {

// set_time keeps at most this many bytes of the server's text.
constexpr size_t text_limit = 5999;
constexpr int sky_min_width = 21;

// The ping is right-aligned in five digits; a longer ping simply widens the text.
void format_ping(char (&text)[32], int ms) { std::snprintf(text, sizeof text, "%5d ms", ms); }

}  // namespace

bool krel_status_bar_model::set_ping(int ms) {
  const bool changed = ms != ping_;
  ping_ = ms;
  return changed;
}

bool krel_status_bar_model::set_time(const char* text) {
  // A null text counts as empty, so setting null after an empty time reports no change.
  std::string wanted(text ? text : "", text ? std::min(std::strlen(text), text_limit) : 0);
  if (wanted == time_text_) return false;
  time_text_ = std::move(wanted);
  return true;
}

// All five values are copied even after the first difference, so the model always ends equal to
// the input.
bool krel_status_bar_model::set_icons(const int icons[5]) {
  bool changed = false;
  for (int i = 0; i < 5; ++i) {
    if (icons_[i] != icons[i]) changed = true;
    icons_[i] = icons[i];
  }
  return changed;
}

void krel_status_bar_model::reset() {
  ping_ = 0;
  time_text_.clear();
  time_colour_ = krel_rgb(192, 192, 192);
  std::fill(icons_, icons_ + 5, 0);
}

// Places items right to left with 10-pixel gaps: padlock, ping, time, then the sky from x = 100 up
// to the time. If the sky would be narrower than 21, say 15, then the lock, ping and time all move
// 6 pixels right, past the bar's right edge, so the sky keeps its minimum.
void krel_status_bar_model::lay_out(int width, int height, const krel_prerendered_font& font) {
  krel_status_bar_layout l;
  char ping_text[32];
  format_ping(ping_text, ping_);
  // The ping field is never narrower than "00000 ms", so it only grows when a ping has more digits
  // than that.
  const int ping_width = std::max(font.text_size("00000 ms").width, font.text_size(ping_text).width);
  const int time_width = font.text_size("00:00 pm").width;
  l.lock_x = width - scroll_lock_icon().width();
  l.lock_end = width;
  l.ping_end = l.lock_x - 10;
  l.ping_x = l.ping_end - ping_width;
  l.time_end = l.ping_x - 10;
  l.time_x = l.time_end - time_width;
  l.sky_x = 100;
  l.sky_width = l.time_x - 10 - l.sky_x;
  if (l.sky_width < sky_min_width) {
    const int shift = sky_min_width - l.sky_width;
    l.lock_x += shift, l.lock_end += shift;
    l.ping_x += shift, l.ping_end += shift;
    l.time_x += shift, l.time_end += shift;
    l.sky_width = sky_min_width;
  }
  l.sky_y = 1;
  l.sky_height = std::max(height - 2, 1);
  // The text is centred vertically using the height of "0".
  l.text_y = (height - font.text_size("0").height) / 2;
  layout_ = l;
}

void krel_status_bar_model::render(krel_bitmap& b, const krel_prerendered_font& font, bool held,
                                   frame_flash_state flash) const {
  const krel_status_bar_layout& l = layout_;
  b.Clear(krel_rgb(0, 0, 0));
  if (ping_ != 0) {
    char text[32];
    format_ping(text, ping_);
    b.DrawTextTransparent(font.glyphs(), text, l.ping_x, l.text_y, krel_rgb(0, 255, 0));
  }
  if (!time_text_.empty()) {
    const int width = font.text_size(time_text_.c_str()).width;
    b.DrawTextTransparent(font.glyphs(), time_text_.c_str(), l.time_end - width, l.text_y, time_colour_);
  }
  if (held) {
    const krel_bitmap& lock = scroll_lock_icon();
    b.DrawBitmapIgnoreAlpha(lock, l.lock_x, (b.height() - lock.height()) / 2);
  }
  for (int i = 0; i < status_icon_count; ++i)
    if (icons_[i]) b.DrawBitmapIgnoreAlpha(status_icon(i), 2 + 18 * i, 2);
  draw_status_frame(b, frame_edges, flash);
}

const char* krel_status_bar_model::tooltip_at(int x, bool held) const {
  for (int i = 0; i < status_icon_count; ++i)
    if (x >= 2 + 18 * i && x <= 19 + 18 * i) return icons_[i] ? status_icon_tooltip(i) : "";
  if (x >= layout_.ping_x && x <= layout_.ping_end)
    return "This is the round trip server ping time.\nValues above 500 ms indicate network lag.";
  if (x >= layout_.time_x && x <= layout_.time_end) return "This is the in-game time of day.";
  // The padlock area gives a tooltip only while the scrollback is held, matching when render draws
  // it.
  if (in_lock(x) && held) return "Scrolling is locked (click to unlock).";
  return "";
}
