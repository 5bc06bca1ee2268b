/*
 * Drives the text control's model without a window: text is appended, wrapped into render lines
 * and read back, while a recording listener stands in for the widget. The fixture sets the
 * listener, then the font, then the client size before each test. The tests cover line breaking,
 * tabs, docked-window margins, moving between following and held views, the scroll bar values,
 * colour flashes and their warnings, and very long lines. lines() joins the render lines into one
 * string, so each expectation reads as the rows the window would show.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/display/textctrl_model.h"
#include "log_capture.h"

namespace {

// Counts repaint, scroll-lock and flash-timer calls, and keeps only the last position, range and
// thumb reported, so a test can check them after a refresh.
struct recording_listener : krel_textctrl_listener {
  int repaints = 0, lock_changes = 0, flash_requests = 0;
  int position = -1, range = -1, thumb = -1;
  void repaint_requested() override { ++repaints; }
  void scroll_bar_changed(int p, int r, int t) override {
    position = p;
    range = r;
    thumb = t;
  }
  void scroll_lock_changed(int) override { ++lock_changes; }
  void flash_timer_wanted() override { ++flash_requests; }
};

// Cells 8 x 16: a 10-character window is 80 pixels wide, 4 rows are 64 pixels high.
struct control_fixture : ::testing::Test {
  std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 16);
  krel_textctrl_model control;
  recording_listener listener;

  void SetUp() override {
    control.set_listener(&listener);
    control.set_font(font.get());
    // 80 by 64 pixels gives the 4 rows that the scroll expectations below depend on, where half a
    // screen is 2 lines.
    control.set_client_size(80, 64);
  }
  std::string lines() {
    std::string text;
    // Each render line ends with '|', so an empty line shows as '||' and a trailing newline as a
    // final '|'.
    for (size_t i = 0; i < control.render_line_count(); ++i) text += control.line_text(int(i)) + "|";
    return text;
  }
  void add_lines(int count) {
    for (int i = 0; i < count; ++i) control.append_text(("line " + std::to_string(i) + "\n").c_str());
  }
};

TEST_F(control_fixture, leading_newlines_of_a_new_or_cleared_control_are_dropped) {
  control.append_text("\n\nHello");
  EXPECT_EQ(lines(), "Hello|");
  control.append_text("\n\nWorld");
  EXPECT_EQ(lines(), "Hello||World|") << "only the first text loses its newlines";
  control.clear_text();
  // An empty append does not end the stripping: newlines split over the next two calls are still
  // dropped.
  control.append_text("");
  control.append_text("\n");
  control.append_text("\nAgain");
  EXPECT_EQ(lines(), "Again|") << "however the newlines were cut into calls";
}

TEST_F(control_fixture, tabs_advance_to_the_next_multiple_of_eight) {
  control.set_linewrap(false);
  control.append_text("abc\tX\n\tY\n12345678\tZ");
  // 'abc' puts X at column 8; after '12345678' the tab still advances a full eight, putting Z at
  // column 16.
  EXPECT_EQ(lines(), "abc     X|        Y|12345678        Z|");
}

TEST_F(control_fixture, wrapping_table) {
  struct wrap_case {
    const char* input;
    const char* expected;
  };
  // Each row starts from a cleared control: a word longer than the line is cut at the width,
  // otherwise the break falls after the last blank, and a blank landing at the width stays on the
  // line it ends.
  const wrap_case cases[] = {
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghi|jklmnopqr|stuvwxyz|"},   // mid-word at the width
      {"one two three four", "one two |three |four|"},                   // after the last blank
      {"nine char xy", "nine char |xy|"},                                // the blank that reaches stays up
      {"short\nlines\n", "short|lines||"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    control.clear_text();
    control.append_text(c.input);
    EXPECT_EQ(lines(), c.expected);
  }
}

TEST_F(control_fixture, text_wraps_short_of_docked_windows) {
  control.set_client_size(160, 64);  // 20 cells
  control.append_text("aaaa bbbb cccc dddd eeee");
  EXPECT_EQ(lines(), "aaaa bbbb cccc dddd |eeee|");
  // A window docked from x = 100: the text ends 4 pixels before it, at 96 (12 cells).
  control.set_docked_left(100);
  // With the text ending at 96 pixels, the break moves from after 'dddd ' to after 'bbbb '.
  EXPECT_EQ(lines(), "aaaa bbbb |cccc dddd |eeee|");
  // Never narrower than half the width.
  control.set_docked_left(20);
  // A dock at x = 20 would leave less than half of 160, so the wrap width is held at 80.
  EXPECT_EQ(control.wrap_width(), 80);
  control.set_docked_left(0);
  EXPECT_EQ(lines(), "aaaa bbbb cccc dddd |eeee|");
}

TEST_F(control_fixture, text_in_pieces_wraps_like_text_in_one_piece) {
  std::string text = "the quick brown fox jumps over the lazy dog\nand runs away quickly";
  control.append_text(text.c_str());
  std::string whole = lines();
  control.clear_text();
  // One character per call must give the same rows as the whole text, so the wrapping state
  // carries over between appends.
  for (char c : text) control.append_text(std::string(1, c).c_str());
  EXPECT_EQ(lines(), whole);
}

TEST_F(control_fixture, narrowing_rewraps_and_follows_the_newest_line) {
  control.append_text("aaaa bbbb cccc dddd");
  EXPECT_EQ(lines(), "aaaa bbbb |cccc dddd|");
  control.scroll_up_lines(1);
  // Narrowing while held rewraps the text into four rows and puts the view back to following the
  // newest line, as the next two checks require.
  control.set_client_size(48, 64);
  EXPECT_EQ(lines(), "aaaa |bbbb |cccc |dddd|");
  EXPECT_TRUE(control.is_following());
  EXPECT_EQ(control.view_line(), control.current_line());
  control.set_linewrap(false);
  EXPECT_EQ(lines(), "aaaa bbbb cccc dddd|");
}

TEST_F(control_fixture, a_character_wider_than_the_window_stays_unbroken) {
  // The window is narrower than one 8-pixel cell, yet the text still lands on a single line.
  control.set_client_size(6, 64);
  control.append_text("abc");
  EXPECT_EQ(lines(), "abc|");
}

TEST_F(control_fixture, wheel_holds_the_view_and_new_text_does_not_move_it) {
  add_lines(20);
  // Twenty newline-ended lines leave the current, empty line at index 20, where a following view
  // sits.
  ASSERT_EQ(control.view_line(), 20);
  // One wheel notch moves up half of the 4 rows, from 20 to 18, holds the view and tells the
  // listener once that the scroll lock changed.
  control.mouse_wheel(120);
  EXPECT_FALSE(control.is_following());
  EXPECT_TRUE(control.held());
  EXPECT_EQ(control.view_line(), 18) << "half of 4 rows at most";
  EXPECT_EQ(listener.lock_changes, 1);
  add_lines(5);
  EXPECT_EQ(control.view_line(), 18);
  // A right click returns to following and jumps to the newest line, 25 after five more lines.
  control.right_click();
  EXPECT_TRUE(control.is_following());
  EXPECT_EQ(control.view_line(), 25);
  add_lines(1);
  EXPECT_EQ(control.view_line(), 26);
}

TEST_F(control_fixture, scrolling_back_to_the_end_follows_again) {
  add_lines(20);
  control.scroll_up_lines(2);
  control.scroll_down_lines(1);
  EXPECT_TRUE(control.held());
  control.scroll_down_lines(5);
  EXPECT_TRUE(control.is_following());
  // A single call moves at most 2 lines here: asking for 100 only reaches 18 from 20.
  control.scroll_up_lines(100);
  EXPECT_EQ(control.view_line(), 18);
  for (int i = 0; i < 20; ++i) control.page_up();
  EXPECT_EQ(control.view_line(), 3) << "never above the first screenful";
}

TEST_F(control_fixture, scroll_bar_reflects_and_moves_the_view) {
  add_lines(20);
  control.refresh_display();
  EXPECT_EQ(listener.position, 16);
  EXPECT_EQ(listener.range, 20);
  EXPECT_EQ(listener.thumb, 4);
  // Moving the bar sets the top line, and the view line, the bottom row, becomes 5 + 4 = 9.
  control.scroll_bar_moved(5);
  EXPECT_EQ(control.view_line(), 9);
  EXPECT_TRUE(control.held());
  EXPECT_EQ(control.top_line(), 5);
  // Position 16 is the end of the range, so the view follows again.
  control.scroll_bar_moved(16);
  EXPECT_TRUE(control.is_following());
  control.set_top_line(2);
  EXPECT_EQ(control.view_line(), 6);
}

TEST_F(control_fixture, never_hold_and_top_anchored_views) {
  // With never_hold set, scrolling back never holds: the view stays following and the next text
  // pulls it back to the current line.
  control.never_hold = true;
  add_lines(20);
  control.scroll_up_lines(2);
  EXPECT_TRUE(control.is_following());
  EXPECT_FALSE(control.held());
  add_lines(1);
  EXPECT_EQ(control.view_line(), control.current_line()) << "scrolling back is undone by the next text";

  krel_textctrl_model popup;
  popup.top_anchored = true;
  popup.never_hold = true;
  popup.set_font(font.get());
  popup.set_client_size(80, 64);
  for (int i = 0; i < 10; ++i) popup.append_text("x\n");
  EXPECT_EQ(popup.view_line(), 0) << "new text never moves a top-anchored view";
  popup.scroll_to_end();
  EXPECT_EQ(popup.view_line(), 7);
  popup.scroll_up_lines(2);
  EXPECT_EQ(popup.view_line(), 5);

  krel_textctrl_model short_popup;
  short_popup.top_anchored = true;
  short_popup.set_font(font.get());
  short_popup.set_client_size(80, 64);
  short_popup.append_text("one line");
  // One line fits in 4 rows, so scrolling down leaves the view at 0.
  short_popup.scroll_down_lines(1);
  EXPECT_EQ(short_popup.view_line(), 0) << "a view shorter than the window stays at the top";
}

TEST_F(control_fixture, colour_flash_fades_and_returns_to_the_base) {
  // Flashes from red to yellow over 40 steps; the model asks the listener for a timer once and
  // shows the start colour at once.
  control.parse_colorflash("ff0000 ffff00 40");
  EXPECT_EQ(listener.flash_requests, 1);
  EXPECT_EQ(control.background(), krel_rgb(255, 0, 0));
  EXPECT_EQ(control.flash_step_total(), 41);
  int steps = 0;
  krel_rgb at_20;
  // flash_step returns false on the last of the 41 steps; step 20 is halfway, with green at 255 /
  // 2 = 127, and the end restores the black base.
  while (control.flash_step()) {
    if (++steps == 20) at_20 = control.background();
  }
  EXPECT_EQ(steps + 1, 41);
  EXPECT_EQ(at_20, krel_rgb(255, 127, 0));
  EXPECT_EQ(control.background(), krel_rgb(0, 0, 0));
}

TEST_F(control_fixture, colour_flash_argument_errors) {
  log_capture log(2);
  // A duration that is not a number stops the flash before it starts.
  control.parse_colorflash("ff0000 ffff00 soon");
  EXPECT_TRUE(log.contains("Warning in krel_textctrl::parse_colorflash() - bad duration.\n"));
  EXPECT_FALSE(control.flash_active());
  // The 3-digit 'f00' is too short and reads as black, and 'x' is a bad second duration, so only
  // the first segment counts: 2 + 1 = 3 steps, as 40 gave 41 above.
  control.parse_colorflash("f00 00ff00 2 0000ff x");
  EXPECT_TRUE(log.contains("Warning in krel_textctrl::GetColorFromHexString() - string too short.\n"));
  EXPECT_TRUE(log.contains("Warning in krel_textctrl::parse_colorflash() - bad subsequent duration.\n"));
  EXPECT_EQ(control.background(), krel_rgb(0, 0, 0)) << "the short colour is black";
  EXPECT_EQ(control.flash_step_total(), 3);
}

TEST_F(control_fixture, long_text_survives_runs_and_arena_blocks) {
  control.set_linewrap(false);
  // Lines of 100000 characters with wrapping off must come back whole; four newlines leave a
  // fifth, empty line.
  std::string big(100000, 'q');
  for (int i = 0; i < 4; ++i) {
    control.append_text(big.c_str());
    control.append_text("\n");
  }
  EXPECT_EQ(control.render_line_count(), 5u);
  EXPECT_EQ(control.line_text(3), big);
}

}  // namespace
