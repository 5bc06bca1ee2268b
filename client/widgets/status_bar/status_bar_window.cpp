/*
 * The status bar window: it forwards server data to krel_status_bar_model, owns the sky bar child,
 * and draws and lays out through the model. Setters mark the bar dirty and, when widths can
 * change, lay it out again. tick and render together track whether the main scrollback is held, so
 * the padlock appears or disappears without any event.
 */
#include "client/widgets/status_bar/status_bar_window.h"

#include "client/config/tconfig.h"
#include "client/display/textctrl_window.h"
#include "client/widgets/status_bar/status_bar_keys.h"

krel_status_bar::krel_status_bar(wxWindow* parent, const TConfig& config)
    : krel_status_strip(parent, krel_status_bar_model::frame_edges), config_(config), sky_(new krel_sky_bar(this)) {
  SetName("main status bar");
  Bind(wxEVT_MOTION, &krel_status_bar::OnMotion, this);
  Bind(wxEVT_LEFT_DOWN, &krel_status_bar::OnLeftDown, this);
}

void krel_status_bar::show(int on) { set_wanted_shown(on != 0); }

void krel_status_bar::show_sky_bar(int on) { sky_->Show(on != 0); }

void krel_status_bar::set_ping(int ms) {
  if (!model_.set_ping(ms)) return;
  // More digits widen the ping field, which moves the time and the sky bar.
  relayout();
  mark_dirty();
}

void krel_status_bar::set_sky_and_time(const char* time_text, const int sky[5]) {
  // The time's change flag is ignored and the bar is always marked dirty, since the sky may have
  // changed too.
  model_.set_time(time_text);
  sky_->set_sky(sky);
  mark_dirty();
}

void krel_status_bar::set_icons(const int icons[5]) {
  if (model_.set_icons(icons)) mark_dirty();
}

// After a disconnect the bar is hidden, and the sky bar goes back to the configured setting before
// the layout is redone.
void krel_status_bar::reset_status_bar() {
  model_.reset();
  show(0);
  show_sky_bar(config_.get(sky_bar_shown_element));
  relayout();
}

// The sky child is moved to the rectangle the new layout gives it.
void krel_status_bar::resized(int) {
  model_.lay_out(bitmap().width(), bitmap().height(), look().button_font());
  const krel_status_bar_layout& l = model_.layout();
  sky_->set_rect(l.sky_x, l.sky_y, l.sky_width, l.sky_height);
  mark_dirty();
}

// Held means a scrollback exists and is not following its newest output; before it exists, the
// answer is false.
bool krel_status_bar::scrollback_held() {
  krel_main_ansi_display* main = scrollback ? scrollback() : nullptr;
  return main && !main->is_following();
}

void krel_status_bar::render(krel_bitmap& bitmap) {
  // The hold that was drawn is remembered so tick can tell when the picture is out of date.
  drawn_held_ = scrollback_held();
  model_.render(bitmap, look().button_font(), drawn_held_, frame_flash());
}

void krel_status_bar::button_font_changed() {
  relayout();
  Refresh(false);
}

void krel_status_bar::tick() {
  if (scrollback_held() != drawn_held_) mark_dirty();
  refresh_if_dirty();
}

void krel_status_bar::OnMotion(wxMouseEvent& event) {
  // The tooltip is replaced only when its text differs.
  const wxString tip(model_.tooltip_at(event.GetX(), scrollback_held()));
  if (tip != tooltip_) set_tooltip(tip);
  event.Skip();
}

void krel_status_bar::OnLeftDown(wxMouseEvent& event) {
  krel_main_ansi_display* main = scrollback ? scrollback() : nullptr;
  // A click on the padlock while the scrollback is held makes it follow again; the bar is redrawn
  // so the padlock disappears.
  if (main && !main->is_following() && model_.in_lock(event.GetX())) {
    main->follow_view();
    main->Refresh(false);
    mark_dirty();
  }
  // Skip lets other handlers still see the event.
  event.Skip();
}
