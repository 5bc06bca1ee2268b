/*
 * Tests how krel_selection_controller turns mouse input into selections, clipboard copies, link
 * clicks and scrolling on the fixture's model. It uses a window of 10 columns and 4 rows and a
 * host that records each request. Left press, drag and release select and copy text, and a press
 * on a link reports and selects that link. The other cases cover the wheel and the other buttons,
 * losing the capture, and the auto-scroll timer that runs while a drag is outside the window. That
 * timer is advanced through timers_run from core/timers.h, whose state is shared across tests. The
 * last test destroys a controller while its timer is still running.
 */
#include <gtest/gtest.h>

#include "core/timers.h"
#include "selection_fixture.h"
#include "tests/display/log_capture.h"

namespace {

using mouse_selection = selection_fixture;
using kind = krel_mouse_input::kind;

TEST_F(mouse_selection, a_drag_copies_every_change_and_the_release_keeps_the_highlight) {
  model.append_text("hello world\nsecond");
  ASSERT_EQ(lines(), "hello |world|second|");
  press(x_of(1), y_of(0));
  EXPECT_EQ(host.captures, 1);
  EXPECT_TRUE(host.clipboard.empty()) << "a press alone copies nothing";
  // The end is inclusive: the anchor at offset 1 and the cursor at offset 3 give "ell".
  drag(x_of(3), y_of(0));
  EXPECT_EQ(last_copy(), "ell");
  EXPECT_TRUE(model.held()) << "arriving text must not move the selection";
  drag(x_of(2), y_of(2));
  // Wrapped display lines join without a break, while the real line end between "world" and
  // "second" is copied as "\r\n".
  EXPECT_EQ(last_copy(), "ello world\r\nsec");
  // Dragging back before the anchor selects backwards: start and end swap.
  drag(x_of(0), y_of(0));
  EXPECT_EQ(last_copy(), "he");
  release(x_of(4), y_of(1));
  EXPECT_EQ(last_copy(), "ello world");
  EXPECT_EQ(host.releases, 1);
  EXPECT_FALSE(controller.capturing());
  EXPECT_TRUE(model.selection.selecting);
  // Four copies: one for each of the three drags, and one for the release.
  EXPECT_EQ(host.clipboard.size(), 4u);
}

TEST_F(mouse_selection, a_plain_click_clears_the_highlight_and_copies_nothing) {
  model.append_text("hello world");
  press(x_of(0), y_of(0));
  drag(x_of(4), y_of(0));
  release(x_of(4), y_of(0));
  ASSERT_TRUE(model.selection.selecting);
  size_t copies = host.clipboard.size();
  press(x_of(2), y_of(0));
  release(x_of(2), y_of(0));
  EXPECT_FALSE(model.selection.selecting);
  EXPECT_EQ(host.clipboard.size(), copies);
}

// Lines "abc", "defgh" and "ij"; a drag left of column 0 on "ij" lands at offset 5 of "defgh", one
// past its last character.
TEST_F(mouse_selection, left_of_the_window_means_the_end_of_the_row_above) {
  model.append_text("abc\ndefgh\nij");
  press(x_of(0), y_of(2));
  drag(-3, y_of(2));
  EXPECT_EQ(controller.cursor().line, 1);
  EXPECT_EQ(controller.cursor().offset, 5);
  // The copy runs from that line end through the anchor character "i", so it holds the line break
  // and one letter.
  EXPECT_EQ(last_copy(), "\r\ni") << "from past the end of 'defgh' to the anchor";
}

TEST_F(mouse_selection, events_without_a_button_are_ignored_and_other_buttons_do_their_own_thing) {
  for (int i = 0; i < 12; ++i) model.append_text(("line " + std::to_string(i) + "\n").c_str());
  // Motion without the left button held does not start a selection.
  mouse(kind::motion, x_of(1), y_of(0));
  mouse(kind::left_down, x_of(1), y_of(0), false);  // a press counts as held
  EXPECT_EQ(host.captures, 1);
  release(x_of(1), y_of(0));

  krel_mouse_input wheel;
  wheel.what = kind::wheel;
  wheel.wheel_rotation = 120;
  // A rotation of 120 scrolls back two lines, half of the 4-row page.
  controller.mouse_event(wheel);
  EXPECT_EQ(model.view_line(), model.current_line() - 2) << "scrolled back, at most half a page";
  EXPECT_TRUE(model.held());
  // A right press returns the held view to following.
  mouse(kind::right_down, 5, 5);
  EXPECT_TRUE(model.is_following());
  mouse(kind::middle_down, 5, 5);
  mouse(kind::middle_double_click, 5, 5);
  // A middle press and a middle double-click each reach middle_button_clicked.
  EXPECT_EQ(host.middle_clicks, 2);
  EXPECT_EQ(host.captures, 1) << "only the left button selects";
}

TEST_F(mouse_selection, clicking_a_link_opens_selects_and_copies_it_and_swallows_the_drag) {
  model.append_text("go\n(ww.a.io)\nok");
  ASSERT_EQ(lines(), "go|(ww.a.io)|ok|");
  press(x_of(4), y_of(1));
  // Which links may reach a browser is the window's decision; the click reports every link.
  ASSERT_EQ(host.urls, std::vector<std::string>{"ww.a.io"});
  EXPECT_EQ(last_copy(), "ww.a.io");
  EXPECT_TRUE(model.selection.selecting);
  EXPECT_EQ(model.selection.start_line, 1);
  EXPECT_EQ(model.selection.start_offset, 1);
  EXPECT_EQ(model.selection.end_offset, 7);
  // A press on a link reports, copies and selects it without capturing the mouse.
  EXPECT_EQ(host.captures, 0);
  size_t copies = host.clipboard.size();
  drag(x_of(0), y_of(0));
  EXPECT_EQ(host.clipboard.size(), copies) << "the rest of the click belongs to the link";
  release(x_of(0), y_of(0));
  // The release ends the consumed click, so the next press starts an ordinary selection.
  EXPECT_FALSE(controller.click_consumed());
  press(x_of(0), y_of(0));
  EXPECT_EQ(host.captures, 1) << "the next press selects again";
  EXPECT_EQ(host.urls.size(), 1u);
}

// With url_hotlinking false, url_clicked_on also returns 0 for a link position.
TEST_F(mouse_selection, with_hotlinking_off_a_link_press_starts_a_selection) {
  model.append_text("www.ab.io");
  controller.url_hotlinking = false;
  press(x_of(1), y_of(0));
  drag(x_of(3), y_of(0));
  EXPECT_TRUE(host.urls.empty());
  EXPECT_EQ(last_copy(), "ww.");
  EXPECT_EQ(controller.url_clicked_on(0, 1), 0);
}

TEST_F(mouse_selection, url_clicked_on_a_missing_line_is_logged_except_line_zero) {
  log_capture log(2);
  EXPECT_EQ(controller.url_clicked_on(7, 0), 0);
  EXPECT_EQ(controller.url_clicked_on(0, 0), 0);
  EXPECT_TRUE(log.contains("Error in url_clicked_on(), null line 7.\n"));
  EXPECT_FALSE(log.contains("null line 0"));
}

TEST_F(mouse_selection, dragging_above_the_window_scrolls_up_every_sixty_units_until_the_pointer_returns) {
  for (int i = 0; i < 30; ++i) model.append_text(("L" + std::to_string(i) + "\n").c_str());
  const int bottom = model.current_line();
  timers_run(20);  // settle whatever other tests left scheduled
  press(x_of(1), y_of(bottom - 1));
  drag(x_of(1), -height);
  // y * h * 2 / H lines per tick, each step limited to half the 4 visible rows.
  EXPECT_EQ(controller.drag_speed(), -height * line_height * 2 / height);
  EXPECT_TRUE(controller.drag_timer_running());
  // Until the view moves, the pointer above the window maps to the top row, bottom - 3.
  EXPECT_EQ(controller.cursor().line, bottom - 3) << "the top row while the view has not moved";
  const int start_view = model.view_line();
  timers_run(20);  // a started timer fires on the first run
  // Each tick moves the view by at most half of the 4 visible rows, so the first run moves it 2
  // lines back.
  EXPECT_EQ(model.view_line(), start_view - 2);
  timers_run(20);
  timers_run(20);
  EXPECT_EQ(model.view_line(), start_view - 2) << "a period of 60 is three ticks";
  timers_run(20);
  // The next step comes on the fourth run of 20, three runs after the first; the cursor follows
  // the new top row.
  EXPECT_EQ(model.view_line(), start_view - 4);
  EXPECT_EQ(controller.cursor().line, model.view_line() - 3);
  EXPECT_EQ(model.selection.start_line, model.view_line() - 3);
  EXPECT_EQ(model.selection.end_line, bottom - 1);
  EXPECT_EQ(last_copy().substr(0, 3), "L" + std::to_string(model.view_line() - 3));
  // Back inside: the speed drops to 0 and the next firing stops the timer.
  drag(x_of(1), y_of(model.view_line()));
  for (int i = 0; i < 4; ++i) timers_run(20);
  EXPECT_FALSE(controller.drag_timer_running());
  const int view = model.view_line();
  for (int i = 0; i < 6; ++i) timers_run(20);
  EXPECT_EQ(model.view_line(), view);
}

TEST_F(mouse_selection, dragging_below_the_window_scrolls_down_towards_new_text) {
  for (int i = 0; i < 30; ++i) model.append_text(("L" + std::to_string(i) + "\n").c_str());
  // Two steps of two lines leave the view at current_line() - 4; the press is on its top row.
  model.scroll_up_lines(2);
  model.scroll_up_lines(2);
  const int view = model.view_line();
  timers_run(20);
  press(x_of(0), y_of(view - 3));
  drag(x_of(0), height + height / 2);
  // The pointer is 32 pixels below the window, giving a speed of 32 * 16 * 2 / 64 = 16.
  EXPECT_EQ(controller.drag_speed(), (height / 2) * line_height * 2 / height);
  timers_run(20);
  EXPECT_EQ(model.view_line(), view + 2);
  EXPECT_EQ(controller.cursor().line, model.current_line()) << "four window heights down, limited to the last line";
  // Releasing outside the window still stops the timer within four runs.
  release(x_of(0), height + height / 2);
  for (int i = 0; i < 4; ++i) timers_run(20);
  EXPECT_FALSE(controller.drag_timer_running());
}

TEST_F(mouse_selection, losing_the_capture_copies_once_more_and_drops_the_selection) {
  model.append_text("abcdef");
  press(x_of(0), y_of(0));
  drag(x_of(2), y_of(0));
  size_t copies = host.clipboard.size();
  log_capture log(2);
  // Losing the capture logs the event, copies the selection "abc" once more, and then drops both
  // the highlight and the capture.
  controller.mouse_capture_lost();
  EXPECT_TRUE(log.contains("krel_textctrl::mouse_capture_lost_handler()\n"));
  EXPECT_EQ(host.clipboard.size(), copies + 1);
  EXPECT_EQ(last_copy(), "abc");
  EXPECT_FALSE(model.selection.selecting);
  EXPECT_FALSE(controller.capturing());
}

// The press at y = 50 and the motion to y = -40 start the drag timer inside the scope. After the
// controller and model are destroyed, further timer runs make no copies.
TEST(selection_controller_lifetime, a_controller_destroyed_while_its_drag_timer_runs_is_not_called_back) {
  auto font = make_block_font(8, 16);
  recording_selection_host host;
  {
    krel_textctrl_model model;
    model.set_font(font.get());
    model.set_client_size(80, 64);
    for (int i = 0; i < 20; ++i) model.append_text("x\n");
    krel_selection_controller controller(model, host);
    krel_mouse_input in;
    in.what = krel_mouse_input::kind::left_down;
    in.left_held = true;
    in.x = 4;
    in.y = 50;
    controller.mouse_event(in);
    in.what = krel_mouse_input::kind::motion;
    in.y = -40;
    controller.mouse_event(in);
    ASSERT_TRUE(controller.drag_timer_running());
  }
  size_t copies = host.clipboard.size();
  for (int i = 0; i < 6; ++i) timers_run(20);
  EXPECT_EQ(host.clipboard.size(), copies);
}

}  // namespace
