/*
 * Builds the eleven movement buttons as children of the parent window and places them from the
 * shared table, relative to this panel's origin. The event hub then drives them. Subscriptions
 * made in attach_events light the buttons by exit mask, enable or disable them all, show or hide
 * them, and serve the server's switch word. The index in the button array always matches the index
 * in the table.
 */
#include "client/widgets/direction_buttons/direction_buttons_window.h"

#include "client/events/events.h"
#include "client/widget_base/accessible_name.h"
#include "client/widgets/direction_buttons/direction_buttons_part.h"
#include "core/log.h"

krel_direction_buttons::krel_direction_buttons(wxWindow* parent, main_window_services& window)
    : krel_transparent_window(parent), config_(window.config()) {
  const auto& table = direction_button_table();
  for (int i = 0; i < direction_button_count; ++i) {
    const direction_button_spec& spec = table[static_cast<size_t>(i)];
    auto* b = new krel_service_command_button(parent, window);
    b->set_size(spec.width, spec.height);
    // The buttons start disabled; "dirs" enables them once the player is in a room.
    b->setup_command_button(spec.label, spec.command, false);
    set_accessible_name(*b, spec.spoken);
    // Mask 0 lights only buttons without an exit bit, so only Out starts lit.
    b->set_lit(direction_button_lit(spec, 0));
    buttons_[static_cast<size_t>(i)] = b;
  }
}

void krel_direction_buttons::show(bool shown) {
  // Placing the buttons before showing them keeps them from appearing at a stale position.
  if (shown) layout();
  for (auto* b : buttons_) b->Show(shown);
}

void krel_direction_buttons::layout() {
  if (debug_level > 2) {
    wxPoint screen = parent()->ClientToScreen(wxPoint(x(), y()));
    log_printf("krel_direction_buttons::layout(), at %d, %d (screen %d, %d).\n", x(), y(), screen.x, screen.y);
  }
  const auto& table = direction_button_table();
  for (int i = 0; i < direction_button_count; ++i) {
    const direction_button_spec& spec = table[static_cast<size_t>(i)];
    // Example: E's offset (66, 66) in a panel at (500, 10) gives a 31 by 31 button at (566, 76).
    buttons_[static_cast<size_t>(i)]->set_rect(x() + spec.x, y() + spec.y, spec.width, spec.height);
  }
}

void krel_direction_buttons::attach_events(event_hub& events, std::vector<event_hub::subscription>& into) {
  into.push_back(events.subscribe<exits_event>([this](const exits_event& e) {
    // An exits report also enables the buttons, which the constructor left disabled.
    enable_all();
    set_exits(e.mask);
  }));
  into.push_back(events.subscribe<exits_enabled_event>([this](const exits_enabled_event& e) {
    if (e.on) enable_all();
    else disable_all();
  }));
  into.push_back(events.subscribe<exits_shown_event>(
      [this](const exits_shown_event& e) { show(e.on); }));
  into.push_back(serve_direction_buttons_word(events, config_));
}

void krel_direction_buttons::enable_all() {
  for (auto* b : buttons_) b->set_enabled(true);
}

void krel_direction_buttons::disable_all() {
  for (auto* b : buttons_) b->set_enabled(false);
}

void krel_direction_buttons::set_exits(int mask) {
  const auto& table = direction_button_table();
  // Every button is lit again from the new mask, so a direction missing from it goes dark.
  for (int i = 0; i < direction_button_count; ++i)
    buttons_[static_cast<size_t>(i)]->set_lit(direction_button_lit(table[static_cast<size_t>(i)], mask));
}
