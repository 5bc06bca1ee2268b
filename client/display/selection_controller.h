// The scrollback's mouse: drag selection copied to the clipboard on every change, scrolling while
// a drag is held past the top or bottom edge (on an animation timer), link clicks and the other
// buttons. Toolkit-free: the window translates its events into krel_mouse_input and carries out
// what the controller asks through krel_selection_host.
#pragma once

#include <string>

#include "client/display/selection_geometry.h"
#include "client/display/textctrl_model.h"
#include "core/timers.h"

struct krel_mouse_input {
  enum class kind {
    motion,
    left_down,
    left_up,
    left_double_click,
    middle_down,
    middle_up,
    middle_double_click,
    right_down,
    right_up,
    right_double_click,
    wheel,
    other,  // enter, leave and anything else
  };
  kind what = kind::other;
  int x = 0, y = 0;
  // Buttons held while the event happened (a press counts as held).
  bool left_held = false, middle_held = false, right_held = false;
  int wheel_rotation = 0;
};

// What the window does for the controller.
class krel_selection_host {
 public:
  virtual ~krel_selection_host() = default;
  virtual void copy_to_clipboard(const std::string& text) = 0;
  virtual void url_clicked(const char* url) = 0;
  virtual void middle_button_clicked() = 0;
  virtual void capture_mouse() = 0;
  virtual void release_mouse() = 0;
  virtual void repaint() = 0;
};

class krel_selection_controller {
 public:
  static constexpr int drag_timer_period = 60;
  static constexpr int link_text_capacity = 5999;

  krel_selection_controller(krel_textctrl_model& model, krel_selection_host& host);
  ~krel_selection_controller();
  krel_selection_controller(const krel_selection_controller&) = delete;
  krel_selection_controller& operator=(const krel_selection_controller&) = delete;

  void mouse_event(const krel_mouse_input& event);
  void mouse_capture_lost();
  // One firing of the drag timer.
  void drag_tick();
  // 1 when a link was found at the position and handled.
  int url_clicked_on(int line, int offset);
  void copy_selection_to_clipboard();
  krel_text_position translate_xy_to_line_and_offset(int x, int y) const {
    return ::translate_xy_to_line_and_offset(model_, x, y);
  }

  // The character configuration's "url_hotlinking": links are recognised only while it is on.
  bool url_hotlinking = true;

  krel_text_position anchor() const { return anchor_; }
  krel_text_position cursor() const { return cursor_; }
  bool capturing() const { return capturing_; }
  bool click_consumed() const { return click_consumed_; }
  int drag_speed() const { return drag_speed_; }
  bool drag_timer_running() const { return !drag_timer_->idle; }

 private:
  static void drag_timer_fired(void* self, krel_timer* timer);
  void start_drag_timer();
  void normalise();
  void normalise_copy_repaint();

  krel_textctrl_model& model_;
  krel_selection_host& host_;
  krel_text_position anchor_, cursor_;
  bool capturing_ = false;
  bool click_consumed_ = false;
  int drag_speed_ = 0;
  krel_timer* drag_timer_ = nullptr;
};
