// What the display around the map shows: the header (area name, or "Combat!" during a fight) and
// the border, which blinks white and black for a while on the server's "automap flash".
#pragma once

#include <functional>

#include "client/widgets/automap/map_painter.h"
#include "core/string_buffer.h"

struct krel_timer;

class automap_display_state {
 public:
  automap_display_state() = default;
  ~automap_display_state();
  automap_display_state(const automap_display_state&) = delete;
  automap_display_state& operator=(const automap_display_state&) = delete;

  // Called whenever the header or border changes (the window repaints).
  std::function<void()> changed;

  void set_area_name(const char* text);
  void set_combat(bool on);
  // 20 firings of 200 animation units: white on even firings, black on odd, normal after the last.
  void start_border_flash();
  // Disconnect: no area name, no combat.
  void clear();

  const char* area_name() const { return area_name_.c_str(); }
  bool combat() const { return combat_; }
  int border_flash() const { return border_flash_; }
  // The header as the painter takes it.
  automap_header header(bool logged_in, krel_rgb theme_colour) const;

  // The docked window's margin is twice this (the main output window keeps it clear).
  static constexpr int border = 5;
  // The display is the renderer's view plus the border and the 20-pixel header line.
  static int display_width(int view_size) { return view_size + 2; }
  static int display_height(int view_size) { return view_size + 23; }

 private:
  static void on_flash(void* self, krel_timer* timer);
  void notify() {
    if (changed) changed();
  }

  krel_string_buffer area_name_;
  bool combat_ = false;
  int border_flash_ = 0;
  krel_timer* flash_timer_ = nullptr;
};
