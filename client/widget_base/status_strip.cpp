/*
 * Provides the base strip window. It stays hidden until it is both wanted and placed, hands the
 * focus back after a click, and batches repaints through a dirty flag.
 */
#include "client/widget_base/status_strip.h"

krel_status_strip::krel_status_strip(wxWindow* parent, int frame_edges)
    : krel_embedded_window(parent), frame_edges_(frame_edges), flash_([this] { Refresh(false); }) {
  Hide();
  Bind(wxEVT_SET_FOCUS, &krel_status_strip::OnFocus, this);
}

void krel_status_strip::OnFocus(wxFocusEvent& event) {
  // The strips never keep the keyboard: typing goes on in the command line.
  if (focus_back) CallAfter([this] { focus_back(this); });
  event.Skip();
}

void krel_status_strip::set_wanted_shown(bool on) {
  wanted_shown_ = on;
  // The window shows only once it is also placed. The repaint is left to refresh_if_dirty.
  Show(wanted_shown_ && placed_);
  mark_dirty();
}

void krel_status_strip::place(int x, int y, int width, int height) {
  placed_ = true;
  set_rect(x, y, width, height);
  Show(wanted_shown_);
  Refresh(false);
}

void krel_status_strip::unplace() {
  placed_ = false;
  Hide();
}

void krel_status_strip::refresh_if_dirty() {
  if (!dirty_) return;
  dirty_ = false;
  // The flag clears even while hidden, and place repaints anyway.
  if (IsShown()) Refresh(false);
}
