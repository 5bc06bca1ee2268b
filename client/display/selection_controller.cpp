/*
 * Turns the window's mouse events into a text selection on the model and into requests to the
 * host. A left press sets anchor_; drags and the release move cursor_. Each change sorts the two
 * into model_.selection, copies the selected text and asks for a repaint. A drag past the top or
 * bottom edge sets drag_speed_ and starts the repeating drag timer, whose drag_tick scrolls the
 * model and pins the cursor to the edge until a later event sets the speed back to zero. A click
 * that opens a link sets click_consumed_, and events are then ignored up to the next left release.
 */
#include "client/display/selection_controller.h"

#include <algorithm>

#include "client/display/link_detection.h"
#include "core/log.h"

using kind = krel_mouse_input::kind;

// The timer is created once and reused for every drag; its callback gets this object back through
// user_data.
krel_selection_controller::krel_selection_controller(krel_textctrl_model& model, krel_selection_host& host)
    : model_(model), host_(host), drag_timer_(timer_create()) {
  drag_timer_->callback = &krel_selection_controller::drag_timer_fired;
  drag_timer_->user_data = this;
}

krel_selection_controller::~krel_selection_controller() {
  // A scheduled timer is only marked and freed by the next run, which must not call back into
  // this object any more.
  drag_timer_->callback = nullptr;
  drag_timer_->user_data = nullptr;
  timer_free(drag_timer_);
}

// user_data is this controller, or null once the destructor has cleared it.
void krel_selection_controller::drag_timer_fired(void* self, krel_timer*) {
  if (self) static_cast<krel_selection_controller*>(self)->drag_tick();
}

void krel_selection_controller::start_drag_timer() {
  // A running timer is left alone, so motion events during a drag don't start it again.
  if (drag_timer_->idle) timer_start_repeating(drag_timer_, drag_timer_period);
}

void krel_selection_controller::mouse_event(const krel_mouse_input& e) {
  // Every event resets the speed, and only a motion past an edge sets it again, so the next tick
  // stops the timer once the pointer is back inside.
  drag_speed_ = 0;
  const bool left_press = e.what == kind::left_down || e.what == kind::left_double_click;
  const bool left_release = e.what == kind::left_up;
  const bool any_held = e.left_held || e.middle_held || e.right_held || left_press ||
                        e.what == kind::middle_down || e.what == kind::middle_double_click ||
                        e.what == kind::right_down || e.what == kind::right_double_click;
  // Plain hover, with no button, wheel or left release, is ignored.
  if (!any_held && e.wheel_rotation == 0 && !left_release) return;
  // Swallows the rest of a link click, including its release, so the release doesn't replace the
  // link's selection with a new one.
  if (click_consumed_) {
    if (left_release) click_consumed_ = false;
    return;
  }
  if (e.wheel_rotation != 0) model_.mouse_wheel(e.wheel_rotation);
  if (e.what == kind::right_down) model_.right_click();
  if (e.what == kind::middle_down || e.what == kind::middle_double_click) host_.middle_button_clicked();
  // Only left-button activity changes the selection from here on.
  if (!(e.left_held || left_press || left_release)) return;

  const int H = model_.client_height();
  const int h = model_.line_height();
  // Left of the window means the end of the row above.
  const krel_text_position position = e.x < 0 ? translate_xy_to_line_and_offset(model_.client_width(), e.y - h)
                                               : translate_xy_to_line_and_offset(e.x, e.y);

  if (left_press) {
    // A press on a link is handled as a link click and starts no selection.
    if (url_clicked_on(position.line, position.offset)) return;
    model_.selection.selecting = false;
    // Anchor and cursor start together, so no selection appears until the pointer moves away from
    // the press point.
    anchor_ = cursor_ = position;
    if (!capturing_) {
      host_.capture_mouse();
      capturing_ = true;
    }
    host_.repaint();
  }
  if (e.what == kind::motion && any_held) {
    cursor_ = position;
    if (e.y < 0) {
      // Speed grows with the distance past the edge. With H 400 and h 16, y = -50 gives
      // -50*16*2/400 = -4, so each tick scrolls up 4 lines; within 12 pixels of the edge it
      // truncates to 0.
      drag_speed_ = H > 0 ? e.y * h * 2 / H : 0;
      start_drag_timer();
      cursor_ = translate_xy_to_line_and_offset(0, 0);
    } else if (e.y > H) {
      drag_speed_ = H > 0 ? (e.y - H) * h * 2 / H : 0;
      start_drag_timer();
      // 2*H lies below the window; translate_xy_to_line_and_offset limits the line to the newest
      // one.
      cursor_ = translate_xy_to_line_and_offset(0, 2 * H);
    } else if (!(cursor_ == anchor_)) {
      // Arriving text must not move the lines under the selection.
      model_.hold_view();
    }
  }
  // The release fixes the cursor at the release point and frees the capture taken on the press.
  if (left_release && capturing_) {
    capturing_ = false;
    cursor_ = position;
    host_.release_mouse();
  }
  // A selection exists once anchor and cursor differ; one that already exists is refreshed even
  // when they meet again.
  if (!(cursor_ == anchor_)) model_.selection.selecting = true;
  else if (!model_.selection.selecting) return;
  normalise_copy_repaint();
}

void krel_selection_controller::drag_tick() {
  const int s = drag_speed_;
  // Marking the timer idle is how it is stopped.
  if (s == 0) {
    drag_timer_->idle = true;  // the next run takes it off the active list
    return;
  }
  if (s < 0) {
    model_.scroll_up_lines(-s);
    cursor_ = translate_xy_to_line_and_offset(0, 0);
  } else {
    model_.scroll_down_lines(s);
    // Four window heights down is past the last row, so the cursor clamps to the newest line.
    cursor_ = translate_xy_to_line_and_offset(0, 4 * model_.client_height());
  }
  if (!(cursor_ == anchor_)) model_.selection.selecting = true;
  if (!model_.selection.selecting) return;
  normalise_copy_repaint();
}

// The selection so far is copied one last time, then all drag state is reset.
void krel_selection_controller::mouse_capture_lost() {
  if (debug_level > 1) log_printf("krel_textctrl::mouse_capture_lost_handler()\n");
  if (model_.selection.selecting) {
    normalise();
    copy_selection_to_clipboard();
  }
  model_.selection.selecting = false;
  capturing_ = false;
  drag_speed_ = 0;
  host_.repaint();
}

void krel_selection_controller::normalise() {
  krel_text_position start = anchor_, end = cursor_;
  // Dragging backwards puts the cursor before the anchor; the model always gets start before end.
  if (position_before(end, start)) std::swap(start, end);
  auto& s = model_.selection;
  s.start_line = start.line;
  s.start_offset = start.offset;
  s.end_line = end.line;
  s.end_offset = end.offset;
}

void krel_selection_controller::normalise_copy_repaint() {
  normalise();
  copy_selection_to_clipboard();
  host_.repaint();
}

void krel_selection_controller::copy_selection_to_clipboard() {
  const auto& s = model_.selection;
  std::string text;
  if (!selected_text(model_, {s.start_line, s.start_offset}, {s.end_line, s.end_offset}, text)) return;
  host_.copy_to_clipboard(text);
}

int krel_selection_controller::url_clicked_on(int line, int offset) {
  if (!url_hotlinking) return 0;
  if (line < 0 || size_t(line) >= model_.render_line_count()) {
    if (line != 0 && debug_level > 1) log_printf("Error in url_clicked_on(), null line %d.\n", line);
    return 0;
  }
  std::string text = model_.line_text(line);
  // Only the first link_text_capacity characters of the line are searched for links.
  if (text.size() > size_t(link_text_capacity)) text.resize(size_t(link_text_capacity));
  krel_link_span span;
  if (!find_link_at(text.data(), int(text.size()), offset, &span)) return 0;
  host_.url_clicked(link_text(text.data(), span).c_str());
  // The link is shown selected and copied, just as if it had been dragged over.
  auto& s = model_.selection;
  s.start_line = s.end_line = line;
  s.start_offset = span.start;
  s.end_offset = span.end;
  s.selecting = true;
  copy_selection_to_clipboard();
  host_.repaint();
  click_consumed_ = true;
  return 1;
}
