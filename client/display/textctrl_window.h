// The scrollback windows: krel_textctrl shows a krel_textctrl_model in an embedded window with a
// vertical scroll bar and hands its mouse to a krel_selection_controller; krel_ansi_display adds
// the colour interpreter; tavik_ansi_window is the main window's kind, and krel_main_ansi_display
// the main output window with its size rules.
#pragma once

#include <wx/scrolbar.h>
#include <wx/timer.h>

#include <functional>

#include "client/display/ansi_interpreter.h"
#include "client/display/output_display.h"
#include "client/display/selection_controller.h"
#include "client/display/textctrl_model.h"
#include "client/widget_base/embedded_window.h"

class krel_textctrl : public krel_embedded_window, public krel_textctrl_listener, public krel_selection_host {
 public:
  krel_textctrl(wxWindow* parent, wxWindowID id = wxID_ANY);
  ~krel_textctrl() override;

  krel_textctrl_model& model() { return model_; }
  krel_selection_controller& selection() { return selection_; }
  virtual void handle_url_click(const char* url);
  virtual void handle_middle_mouse_click();
  virtual void notify_scroll_lock_change();
  // Whether a click on a link in the text opens it (the character's url_hotlinking), asked at
  // each mouse event.
  virtual bool links_clickable() { return true; }

  void append_text(const char* text) { model_.append_text(text); }
  void clear_text();
  void set_colors(krel_rgb fg, krel_rgb bg) { model_.set_colors(fg, bg); }
  void set_linewrap(bool wrap) { model_.set_linewrap(wrap); }
  void show_scroll_bar(bool shown);
  void hold_view() { model_.hold_view(); }
  void follow_view() { model_.follow_view(); }
  void scroll_to_end() { model_.scroll_to_end(); }
  void refresh_display() { model_.refresh_display(); }
  int visible_line_count() const { return model_.visible_line_count(); }
  bool is_following() const { return model_.is_following(); }
  void parse_colorflash(const char* arguments) { model_.parse_colorflash(arguments); }
  wxScrollBar* scroll_bar() { return scroll_bar_; }

  // Clicking or selecting in the scrollback leaves the keyboard with the command line.
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

  void resized(int recreated) override;
  void render(krel_bitmap& bitmap) override;
  void text_font_changed() override;

  // krel_textctrl_listener
  void repaint_requested() override { Refresh(false); }
  void scroll_bar_changed(int position, int range, int thumb) override;
  void scroll_lock_changed(int following) override;
  void flash_timer_wanted() override;

  // krel_selection_host
  void copy_to_clipboard(const std::string& text) override;
  void url_clicked(const char* url) override { handle_url_click(url); }
  void middle_button_clicked() override { handle_middle_mouse_click(); }
  void capture_mouse() override;
  void release_mouse() override;
  void repaint() override { Refresh(false); }

 protected:
  void OnMouse(wxMouseEvent& event);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void place_scroll_bar();
  void OnScroll(wxScrollEvent& event);
  void OnFlashTimer(wxTimerEvent& event);

  krel_textctrl_model model_;
  krel_selection_controller selection_{model_, *this};
  wxScrollBar* scroll_bar_ = nullptr;
  wxTimer flash_timer_;
};

// A scrollback with the colour interpreter in front: what the rest of the client writes game text
// to (the main output window, popup displays, channel tabs).
class krel_ansi_display : public krel_textctrl, public output_display {
 public:
  krel_ansi_display(wxWindow* parent, wxWindowID id = wxID_ANY);
  krel_ansi_interpreter& interpreter() { return interpreter_; }
  // The look's colour mode: text written from now on is coloured by its palette.
  void palette_changed() override;
  int xdisplay_ansi_text(const char* bytes, int length) { return interpreter_.xdisplay_ansi_text(bytes, length); }
  int xdisplay_tilde_text(const char* bytes, int length) { return interpreter_.xdisplay_tilde_text(bytes, length); }
  bool has_partial_line() const { return interpreter_.has_partial_line(); }
  void flush_partial_line() { interpreter_.flush_partial_line(); }

  // output_display
  void write_ansi_text(const char* bytes, int length) override { interpreter_.xdisplay_ansi_text(bytes, length); }
  void write_text(const char* text) override { interpreter_.write_text(text); }
  void set_ansi_codes(int bright, int color) override { interpreter_.set_ansi_codes(bright, color); }
  void reset_colors() override { interpreter_.reset_colors(); }
  void refresh_display() override { krel_textctrl::refresh_display(); }
  void follow_view() override { krel_textctrl::follow_view(); }
  void scroll_to_end() override { krel_textctrl::scroll_to_end(); }
  int top_line() override { return model_.top_line(); }
  void set_top_line(int line) override { model_.set_top_line(line); }
  void suspend_updates() override { interpreter_.suspend_updates(); }
  void resume_updates() override;
  void clear_all() override;
  void debug_fill() override { interpreter_.debug_fill(); }
  void set_linewrap(int enabled) override { krel_textctrl::set_linewrap(enabled != 0); }
  void parse_colorflash(const char* arguments) override { krel_textctrl::parse_colorflash(arguments); }
  void flash_border() override {}
  bool is_dirty() override { return interpreter_.dirty; }
  void clear_dirty() override { interpreter_.dirty = false; }

 protected:
  krel_ansi_interpreter interpreter_;
};

// What a game-text window tells the main window: a web link was clicked, the middle button asks
// for a paste into the command line, the view was held or released.
class tavik_window_listener {
 public:
  virtual ~tavik_window_listener() = default;
  virtual void open_url(const char* url) = 0;
  virtual void paste_into_command_line() = 0;
  virtual void scroll_lock_changed() {}
  virtual bool links_clickable() { return true; }
};

class tavik_ansi_window : public krel_ansi_display {
 public:
  tavik_ansi_window(wxWindow* parent, wxWindowID id = wxID_ANY);
  void handle_url_click(const char* url) override;
  void handle_middle_mouse_click() override;
  void notify_scroll_lock_change() override;
  bool links_clickable() override { return !listener_ || listener_->links_clickable(); }
  void flash_border() override;

  // Null: links, middle clicks and scroll lock changes stay inside the window.
  void set_listener(tavik_window_listener* listener) { listener_ = listener; }

 private:
  tavik_window_listener* listener_ = nullptr;
  void OnBorderTimer(wxTimerEvent& event);
  wxTimer border_timer_;
  int border_ticks_ = 0;
};

class krel_main_ansi_display : public tavik_ansi_window {
 public:
  krel_main_ansi_display(wxWindow* parent, wxWindowID id = wxID_ANY);
  void resized(int recreated) override;
  // The character's mw_scrollbar_enable: the scroll bar shown or hidden, now and after a resize.
  void set_scroll_bar_enabled(bool enabled);
  // Game text is traced at level 3, so the debug log shows what the player saw.
  void write_ansi_text(const char* bytes, int length) override;
  // Called after every change of size: whoever docks windows in here re-places them.
  std::function<void()> size_changed;
  // Control F: whoever shows the find bar sets find_requested; without it the key does nothing.
  std::function<void()> find_requested;
  void request_find();

 private:
  bool scroll_bar_enabled_ = true;
};
