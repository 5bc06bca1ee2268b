/*
 * Wraps krel_group_model in an embedded window. update_group and clear_group change the model,
 * resize the window to the model's height, and call height_changed so the main window lays out
 * again. Drawing is deferred: changes only set the dirty flag, and refresh_if_dirty repaints
 * later. render reads the style and inversion settings from the configuration on each paint, and
 * mouse motion sets the tooltip of the row under the pointer.
 */
#include "client/widgets/group_display/group_display_window.h"

#include "client/config/tconfig.h"
#include "client/widgets/group_display/group_display_keys.h"
#include "client/widget_base/button_themes.h"

krel_group_display::krel_group_display(wxWindow* parent, const TConfig& config)
    : krel_embedded_window(parent), config_(config) {
  SetName("main group display");
  // Row heights come from the button font, so the model needs the font before its first height is
  // asked for.
  model_.set_font(krel_embedded_window::look().button_font());
  // Hidden until an update brings members.
  Hide();
  Bind(wxEVT_MOTION, &krel_group_display::OnMotion, this);
}

int krel_group_display::update_group(const char* text) {
  const bool height_changed_now = model_.update_group(text);
  // An empty group hides the window but still reports a height change, so the layout can close the
  // gap.
  if (model_.empty()) {
    Hide();
    if (height_changed_now && height_changed) height_changed();
    return height_changed_now ? 1 : 0;
  }
  if (height_changed_now) {
    // The width is kept; only the height follows the model.
    set_size(GetSize().GetWidth(), model_.required_height());
    if (height_changed) height_changed();
  }
  // Shown only while the style is nonzero; apply_layout may hide or move the window afterwards.
  Show(config_.get(group_style_element) != 0);
  mark_dirty();
  return height_changed_now ? 1 : 0;
}

void krel_group_display::clear_group() {
  // Clearing an already empty display changes no height, so no layout is asked for.
  const bool had_members = !model_.empty();
  model_.clear();
  Hide();
  if (had_members && height_changed) height_changed();
}

void krel_group_display::set_placement(group_placement placement) {
  if (placement_ == placement) return;
  placement_ = placement;
  mark_dirty();
}

void krel_group_display::refresh_if_dirty() {
  if (!dirty_) return;
  dirty_ = false;
  // The flag is cleared even while hidden, so a hidden display does not repaint later for an old
  // change.
  if (IsShown()) Refresh(false);
}

void krel_group_display::resized(int) { mark_dirty(); }

void krel_group_display::render(krel_bitmap& bitmap) {
  const TConfig& config = config_;
  krel_group_look look;
  look.placement = placement_;
  // Every style but 2, including 0, draws in columns.
  look.vertical = config.get(group_style_element) != 2;
  look.inverted_bars = config.get(group_inverted_bars_element) != 0;
  look.frame_colour = krel_embedded_window::look().button_theme().colour[0];
  model_.render(bitmap, krel_embedded_window::look().button_font(), look);
}

void krel_group_display::button_font_changed() {
  model_.set_font(krel_embedded_window::look().button_font());
  // A new font changes the row heights, so a layout is asked for.
  if (height_changed) height_changed();
  Refresh(false);
}

void krel_group_display::OnMotion(wxMouseEvent& event) {
  const wxString tip(model_.tooltip_at(event.GetY()));
  // The tooltip is set only when the text differs, and Skip passes the motion event on to other
  // handlers.
  if (tip != tooltip_) set_tooltip(tip);
  event.Skip();
}
