/*
 * Implements buttons drawn from five pre-rendered bitmaps. krel_image_button turns mouse input
 * into a state (normal, on, disabled) plus a hover flag, and render picks one picture from those
 * two. A press calls clicked, which by default sends KREL_BUTTON_CLICKED. krel_button draws its
 * label, theme, font and lit flag into all five pictures, and rebuilds them whenever one of these
 * or the size changes. tavik_button paints a timed frame over the picture. krel_command_button
 * overrides clicked, so a press goes to its target and not to the event.
 */
#include "client/widget_base/image_buttons.h"

#include "client/widget_base/accessible_name.h"
#include "core/log.h"

wxDEFINE_EVENT(KREL_BUTTON_CLICKED, wxCommandEvent);

// Right and middle presses reach mouse_down with left false. Only the left release is bound.
krel_image_button::krel_image_button(wxWindow* parent, wxWindowID id) : krel_embedded_window(parent, id) {
  Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) { mouse_enter(); });
  Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) { mouse_leave(); });
  Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) { mouse_down(true); });
  Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { mouse_down(false); });
  Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent&) { mouse_down(false); });
  Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { mouse_up(true); });
}

// Enabling always lands in normal, dropping an on state. Clearing hover means the hover picture
// returns only when the mouse enters again.
void krel_image_button::set_enabled(bool enabled) {
  state_ = enabled ? state_normal : state_disabled;
  hover_ = false;
  Refresh(false);
}

void krel_image_button::set_state(int state) {
  state_ = state;
  Refresh(false);
}

void krel_image_button::mouse_enter() {
  if (state_ == state_disabled || hover_) return;
  hover_ = true;
  Refresh(false);
}

void krel_image_button::mouse_leave() {
  if (state_ == state_disabled) return;
  bool changed = hover_;
  hover_ = false;
  // A plain button pressed and dragged out goes back to normal. A toggle keeps its on state.
  if (!toggle && state_ != state_normal) {
    state_ = state_normal;
    changed = true;
  }
  if (changed) Refresh(false);
}

void krel_image_button::mouse_down(bool left) {
  if (state_ == state_disabled) return;
  // A toggle flips on a press of any mouse button, and the click fires on the press rather than
  // the release.
  if (toggle) {
    state_ = state_ == state_on ? state_normal : state_on;
    Refresh(false);
    clicked();
    return;
  }
  if (!left) return;
  state_ = state_on;
  Refresh(false);
  clicked();
}

void krel_image_button::mouse_up(bool left) {
  // Releasing undoes the press of a plain button only. A toggle keeps the state its press set.
  if (state_ == state_disabled || toggle || !left) return;
  if (state_ != state_normal) {
    state_ = state_normal;
    Refresh(false);
  }
}

void krel_image_button::clicked() {
  wxCommandEvent event(KREL_BUTTON_CLICKED, GetId());
  event.SetEventObject(this);
  ProcessWindowEvent(event);
}

// For example, state_on with hover_ set but has_on_hover false shows picture_on. Any state other
// than normal or on shows picture_disabled.
void krel_image_button::render(krel_bitmap& bitmap) {
  const krel_bitmap* shown = &picture[picture_normal];
  if (state_ == state_normal) shown = (hover_ && has_normal_hover) ? &picture[picture_normal_hover] : &picture[picture_normal];
  else if (state_ == state_on) shown = (hover_ && has_on_hover) ? &picture[picture_on_hover] : &picture[picture_on];
  else shown = &picture[picture_disabled];
  bitmap.DrawBitmapIgnoreAlpha(*shown, 0, 0);
}

krel_button::krel_button(wxWindow* parent, wxWindowID id) : krel_image_button(parent, id) {
  has_normal_hover = has_on_hover = true;
  rebuild_pictures();
}

void krel_button::set_label(const char* text) {
  label_.assign(text ? text : "");
  // The label is cut to at most 400 bytes.
  if (label_.size() > 400) label_.resize(400);
  // The label is drawn into the pictures, so a screen reader learns it only from the name.
  set_accessible_name(*this, label_.c_str());
  rebuild_pictures();
}

void krel_button::set_lit(bool lit) {
  lit_ = lit;
  rebuild_pictures();
}

void krel_button::resized(int) { rebuild_pictures(); }

void krel_button::rebuild_pictures() {
  // Each of the five pictures is resized to the window bitmap first, so a resize followed by a
  // rebuild draws them at the new size.
  for (int p = 0; p < 5; ++p) {
    picture[p].resize(bitmap_.width(), bitmap_.height());
    draw_button_picture(picture[p], look().button_theme(), krel_button_picture(p), lit_, toggle, label_.c_str(),
                        look().button_font());
  }
  Refresh(false);
}

tavik_button::tavik_button(wxWindow* parent, wxWindowID id) : krel_button(parent, id), flash_timer_(this) {
  Bind(wxEVT_TIMER, &tavik_button::OnFlashTimer, this, flash_timer_.GetId());
}

// Calling again restarts the count, so a flash already running starts over rather than stacking.
void tavik_button::flash() {
  flash_count_ = 0;
  flash_timer_.Start(200);
}

void tavik_button::OnFlashTimer(wxTimerEvent&) {
  // 20 firings: white frame on even ones, black on odd ones, none after the last.
  flash_ = (flash_count_ % 2 == 0) ? 1 : 2;
  if (++flash_count_ >= 20) {
    flash_ = 0;
    flash_timer_.Stop();
  }
  Refresh(false);
}

void tavik_button::render(krel_bitmap& bitmap) {
  krel_button::render(bitmap);
  if (flash_ == 0) return;
  // flash_ 1 draws white and 2 draws black. The four lines trace the outermost pixels of the
  // bitmap.
  krel_rgb c = flash_ == 1 ? krel_rgb(255, 255, 255) : krel_rgb(0, 0, 0);
  int w = bitmap.width(), h = bitmap.height();
  bitmap.DrawLine(0, 0, w - 1, 0, c);
  bitmap.DrawLine(0, h - 1, w - 1, h - 1, c);
  bitmap.DrawLine(0, 0, 0, h - 1, c);
  bitmap.DrawLine(w - 1, 0, w - 1, h - 1, c);
}

krel_command_button::krel_command_button(wxWindow* parent, wxWindowID id) : tavik_button(parent, id) {}

void krel_command_button::setup_command_button(const char* label, const char* command, bool enabled) {
  command_.assign(command ? command : "");
  if (command_.size() > 400) command_.resize(400);
  set_tooltip(wxString());
  set_label(label);
  // Enabling comes last because it resets state and hover after the new pictures are built.
  set_enabled(enabled);
}

void krel_command_button::reset_command_button() {
  command_.clear();
  lit_ = false;
  set_tooltip(wxString());
  set_label("");
  set_enabled(false);
}

// This replaces the base clicked, so command buttons send no KREL_BUTTON_CLICKED. button_clicked
// runs even when no command was sent.
void krel_command_button::clicked() {
  if (state_ != state_disabled) {
    if (debug_level > 1)
      log_printf("krel_command_button::clicked(), display '%s', cmd '%s'.\n", label_.c_str(), command_.c_str());
    if (target_) target_->run_button_command(command_.c_str());
  }
  if (target_) target_->button_clicked(this);
}
