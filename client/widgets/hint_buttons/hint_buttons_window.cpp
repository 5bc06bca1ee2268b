/*
 * Mirrors a hint_buttons_model onto one command button per entry. setup_button, reset_all and
 * show_disconnected_hints change the model first, then copy one or all entries onto the buttons
 * with apply_entry. layout then positions or hides each button from lay_out_hint_buttons. The
 * buttons are children of the parent window rather than of this panel, and they stay hidden until
 * a layout shows them.
 */
#include "client/widgets/hint_buttons/hint_buttons_window.h"

#include "client/events/button_tags.h"
#include "core/log.h"

krel_hint_buttons::krel_hint_buttons(wxWindow* parent, main_window_services& window) : krel_transparent_window(parent) {
  for (auto& b : buttons_) {
    // Created under parent, which owns them, and hidden until the first layout with the panel
    // shown.
    b = new krel_service_command_button(parent, window);
    b->set_size(hint_button_width, hint_button_height);
    b->reset_command_button();
    b->Hide();
  }
}

void krel_hint_buttons::apply_entry(int index) {
  // index is zero-based, while button names count from 1; callers pass tag.number - 1.
  const hint_button_entry& e = model_.buttons[static_cast<size_t>(index)];
  krel_service_command_button* b = buttons_[static_cast<size_t>(index)];
  // setup_command_button clears the tooltip, so the tooltip and lit state follow it.
  b->setup_command_button(e.label.c_str(), e.command.c_str(), e.enabled);
  b->set_lit(e.lit);
  b->set_server_defined(e.server_defined);
  b->set_tooltip(wxString::FromUTF8(e.tooltip.c_str()));
}

void krel_hint_buttons::apply_all() {
  for (int i = 0; i < hint_buttons_model::count; ++i) apply_entry(i);
  layout();
}

void krel_hint_buttons::setup_button(const char* name, const char* text) {
  button_tag tag = parse_button_tag(name);
  hint_buttons_model::setup_result result = model_.setup_button(name, text);
  // A name the model rejects changes neither the model nor any button.
  if (result == hint_buttons_model::setup_result::bogus) return;
  // A tooltip definition such as "b3t" touches only buttons_[2]'s tooltip, without relabelling or
  // a new layout.
  if (result == hint_buttons_model::setup_result::tooltip) {
    const hint_button_entry& e = model_.buttons[static_cast<size_t>(tag.number - 1)];
    buttons_[static_cast<size_t>(tag.number - 1)]->set_tooltip(wxString::FromUTF8(e.tooltip.c_str()));
    return;
  }
  // A new label or command can change which buttons are shown, so the column is laid out again.
  apply_entry(tag.number - 1);
  layout();
}

void krel_hint_buttons::reset_all() {
  model_.reset_all();
  apply_all();
}

void krel_hint_buttons::flash_all() {
  for (auto* b : buttons_) b->flash();
}

void krel_hint_buttons::show_disconnected_hints() {
  model_.show_disconnected_hints();
  apply_all();
}

void krel_hint_buttons::show(bool shown) {
  if (shown) {
    layout();
    return;
  }
  for (auto* b : buttons_) b->Hide();
}

void krel_hint_buttons::layout() {
  // While hidden nothing is placed; show(true) lays the buttons out again.
  if (!shown()) return;
  if (debug_level > 2) {
    wxPoint screen = parent()->ClientToScreen(wxPoint(x(), y()));
    log_printf("krel_hint_buttons::layout(), at %d, %d (screen %d, %d).\n", x(), y(), screen.x, screen.y);
  }
  auto places = lay_out_hint_buttons(x(), y(), model_);
  for (int i = 0; i < hint_buttons_model::count; ++i) {
    const hint_button_place& p = places[static_cast<size_t>(i)];
    krel_service_command_button* b = buttons_[static_cast<size_t>(i)];
    // Places not shown hide their button on every pass, so a button the model emptied disappears.
    if (!p.shown) {
      b->Hide();
      continue;
    }
    b->set_rect(p.x, p.y, hint_button_width, hint_button_height);
    b->Show();
  }
}
