// krel_status_strip: the base of the strips that show the session's status (vitals, icons, sky):
// an embedded window that draws a frame on the edges it names and can flash it.
#pragma once

#include <functional>

#include "client/widget_base/embedded_window.h"
#include "client/widget_base/status_frame.h"

class krel_status_strip : public krel_embedded_window {
 public:
  krel_status_strip(wxWindow* parent, int frame_edges);

  // Blinks the frame white and black on the animation timers.
  void flash_frame() { flash_.start(); }
  frame_flash_state frame_flash() const { return flash_.state(); }
  int frame_edges() const { return frame_edges_; }

  // Shown while the dispatch or the settings want it and the layout pass has given it a place,
  // so it never flashes up at its first position before the layout.
  void set_wanted_shown(bool on);
  bool wanted_shown() const { return wanted_shown_; }
  void place(int x, int y, int width, int height);
  void unplace();

  // Repaints gather here and reach the screen once per main-loop tick.
  void mark_dirty() { dirty_ = true; }
  void refresh_if_dirty();

  void button_theme_changed() override { mark_dirty(); }
  // Clicks never take the keyboard from the command line.
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

  // Where the keyboard goes when a click gives this strip the focus (the main window's command
  // line); set by the part.
  std::function<void(wxWindow*)> focus_back;

 private:
  void OnFocus(wxFocusEvent& event);

  int frame_edges_;
  bool dirty_ = false;
  bool wanted_shown_ = false;
  bool placed_ = false;
  krel_frame_flash flash_;
};
