/*
 * Keeps the header text, combat flag and border-flash step around the automap. Each change calls
 * changed so the window repaints. The flash runs on one animation timer, which the destructor
 * frees.
 */
#include "client/widgets/automap/automap_display_state.h"

#include "core/timers.h"

automap_display_state::~automap_display_state() {
  if (flash_timer_) timer_free(flash_timer_);
}

void automap_display_state::set_area_name(const char* text) {
  area_name_.reset();
  // A null text leaves the name empty.
  area_name_.append(text ? text : "");
  notify();
}

void automap_display_state::set_combat(bool on) {
  combat_ = on;
  notify();
}

void automap_display_state::start_border_flash() {
  // Starting again frees the running timer, so the flash restarts from white.
  if (flash_timer_) timer_free(flash_timer_);
  flash_timer_ = flash_timer(&automap_display_state::on_flash, this);
}

void automap_display_state::on_flash(void* self, krel_timer* timer) {
  auto* state = static_cast<automap_display_state*>(self);
  // With 20 firings, firings 0 to 18 alternate 1 (white) and 2 (black), and firing 19 sets 0.
  if (timer->fire_count >= timer->limit - 1) state->border_flash_ = 0;
  else state->border_flash_ = timer->fire_count % 2 == 0 ? 1 : 2;
  state->notify();
}

// The border flash keeps running through a disconnect.
void automap_display_state::clear() {
  combat_ = false;
  area_name_.reset();
  notify();
}

automap_header automap_display_state::header(bool logged_in, krel_rgb theme_colour) const {
  automap_header h;
  h.logged_in = logged_in;
  h.combat = combat_;
  h.area_name = area_name_.c_str();
  h.border_flash = border_flash_;
  h.theme_colour = theme_colour;
  return h;
}
