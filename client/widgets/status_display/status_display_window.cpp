/*
 * krel_status_display wraps a krel_vitals_model in a status strip. Its setters forward to the
 * model and mark the window dirty only when the model reports a change; a change in which parts
 * are drawn also triggers a relayout. resized reruns the model's layout for the bitmap size and
 * button font, render lets the model draw, and pointer motion updates the tooltip.
 */
#include "client/widgets/status_display/status_display_window.h"

#include "client/config/tconfig.h"
#include "client/widgets/status_display/status_display_keys.h"

krel_status_display::krel_status_display(wxWindow* parent, const TConfig& config)
    : krel_status_strip(parent, 0), config_(config) {
  SetName("main status display");
  Bind(wxEVT_MOTION, &krel_status_display::OnMotion, this);
}

void krel_status_display::show(int on) { set_wanted_shown(on != 0); }

void krel_status_display::set_parts(int enemy, int exp, int vitals) {
  if (!model_.set_parts(enemy != 0, exp != 0, vitals != 0)) return;
  relayout();
  mark_dirty();
}

void krel_status_display::set_vitals(const int values[6]) {
  if (model_.set_vitals(values)) mark_dirty();
}

void krel_status_display::set_enemy(const char* name, int health_percent) {
  const bool had_enemy_part = model_.show_enemy();
  // The enemy flag is read from the configuration, so with the enemy bar on, an empty name keeps
  // the bar and shows "(no enemy)".
  if (model_.set_enemy(name, health_percent, config_.get(enemy_bar_element))) mark_dirty();
  // set_enemy may turn the enemy part off, which changes the rows, so the bars must be laid out
  // again.
  if (had_enemy_part != model_.show_enemy()) {
    relayout();
    mark_dirty();
  }
}

void krel_status_display::reset_vitals() {
  model_.reset();
  show(0);
}

void krel_status_display::resized(int) {
  model_.lay_out(bitmap().width(), bitmap().height(), look().button_font());
  mark_dirty();
}

void krel_status_display::render(krel_bitmap& bitmap) {
  model_.render(bitmap, look().button_font(), frame_edges(), frame_flash());
}

void krel_status_display::button_font_changed() {
  relayout();
  Refresh(false);
}

void krel_status_display::OnMotion(wxMouseEvent& event) {
  const char* tip = krel_vitals_model::tooltip_for(model_.bar_at(event.GetX(), event.GetY()));
  // The tooltip is set only when its text differs, so moving within one bar does not keep
  // resetting it.
  if (wxString(tip) != tooltip_) set_tooltip(tip);
  event.Skip();
}
