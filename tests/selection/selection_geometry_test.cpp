#include <gtest/gtest.h>

#include "client/display/selection_geometry.h"
#include "selection_fixture.h"
#include "tests/display/log_capture.h"

namespace {

using geometry = selection_fixture;

TEST_F(geometry, pixels_map_to_the_character_whose_running_width_reaches_x) {
  model.append_text("abcdef\nghij\nklm");
  ASSERT_EQ(lines(), "abcdef|ghij|klm|");
  // The bottom row (y 48..63) shows the current line 2, the rows above lines 1 and 0.
  struct {
    int x, y, line, offset;
  } cases[] = {
      {0, 48, 2, 0},   {0, 63, 2, 0},  {8, 63, 2, 0},    // x = 8 is reached by the first cell
      {9, 63, 2, 1},   {23, 50, 2, 2}, {24, 50, 2, 2},   // last character
      {25, 50, 2, 3},  {79, 50, 2, 3},                   // past the end: the line's length
      {-5, 50, 2, 0},                                    // negative x counts as 0
      {9, 47, 1, 1},   {9, 32, 1, 1},  {40, 20, 0, 4},   // rows above
      {12, 64, 2, 1},  {12, 500, 2, 1},                  // below the window: the current line
      {12, 0, 0, 1},   {12, -900, 0, 1},                 // far above: line 0
  };
  for (const auto& c : cases) {
    krel_text_position p = translate_xy_to_line_and_offset(model, c.x, c.y);
    EXPECT_EQ(p.line, c.line) << c.x << "," << c.y;
    EXPECT_EQ(p.offset, c.offset) << c.x << "," << c.y;
  }
}

TEST_F(geometry, rows_follow_the_view_when_scrolled_back_and_when_top_anchored) {
  for (int i = 0; i < 10; ++i) model.append_text(("L" + std::to_string(i) + "\n").c_str());
  // Lines 0..9 hold text, line 10 is the empty current line.
  model.scroll_up_lines(2);
  ASSERT_EQ(model.view_line(), 8);
  EXPECT_EQ(translate_xy_to_line_and_offset(model, 9, 50).line, 8);
  EXPECT_EQ(translate_xy_to_line_and_offset(model, 9, 2).line, 5);

  krel_textctrl_model top;
  top.top_anchored = true;
  top.show_scroll_bar(false);
  top.set_font(font.get());
  top.set_client_size(width, height);
  top.append_text("one\ntwo\nthree");
  top.set_top_line(1);
  EXPECT_EQ(translate_xy_to_line_and_offset(top, 0, 0).line, 1);
  EXPECT_EQ(translate_xy_to_line_and_offset(top, 0, 17).line, 2);
  EXPECT_EQ(translate_xy_to_line_and_offset(top, 0, 63).line, 2) << "limited to the current line";
}

TEST_F(geometry, selected_text_joins_wrapped_lines_and_ends_hard_lines_with_crlf) {
  // "aaaa bbbb " and "cccc" are one source line broken by wrapping at 10 characters.
  model.foreground = krel_rgb(255, 0, 0);
  model.append_text("aaaa bbbb ");
  model.foreground = krel_rgb(0, 255, 0);
  model.append_text("cccc\nsecond\nthird");
  ASSERT_EQ(lines(), "aaaa bbbb |cccc|second|third|");
  ASSERT_FALSE(model.line_hard_break(0));
  ASSERT_TRUE(model.line_hard_break(1));
  std::string text;
  struct {
    krel_text_position start, end;
    const char* text;
  } cases[] = {
      {{0, 5}, {1, 1}, "bbbb cc"},                     // across the wrap and the colour change
      {{0, 5}, {2, 2}, "bbbb cccc\r\nsec"},            // and on past a hard line end
      {{0, 0}, {3, 4}, "aaaa bbbb cccc\r\nsecond\r\nthird"},
      {{2, 1}, {2, 3}, "eco"},                         // one line, end inclusive
      {{2, 3}, {2, 3}, "o"},
      {{2, 4}, {2, 99}, "nd"},                         // offsets past the end are cut
      {{1, 4}, {2, 0}, "\r\ns"},                       // from the end of a line
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(selected_text(model, c.start, c.end, text));
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(geometry, a_missing_line_copies_nothing_and_is_logged) {
  model.append_text("one\ntwo");
  log_capture log(2);
  std::string text = "stale";
  EXPECT_FALSE(selected_text(model, {5, 0}, {6, 1}, text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(log.contains("Error in copy_selection_to_clipboard(), line 5 NULL.\n"));
  EXPECT_FALSE(selected_text(model, {0, 1}, {4, 0}, text));
  EXPECT_EQ(text, "") << "nothing at all, not the part before the gap";
  EXPECT_TRUE(log.contains("line 2 NULL"));
}

TEST_F(geometry, the_selection_is_painted_on_dark_grey_and_dropped_by_a_relayout) {
  model.append_text("abcdef");
  krel_bitmap bitmap(width, height);
  model.selection = {true, 0, 1, 0, 3};
  model.render(bitmap);
  // The bottom row is drawn from y = H - h - 1; block glyphs leave their first pixel column
  // clear, so the ground shows there.
  const int y = height - line_height - 1;
  auto ground = [&](int offset) { return bitmap.rgb_at(offset * cell_width, y + 2); };
  EXPECT_EQ(ground(0), krel_rgb(0, 0, 0));
  EXPECT_EQ(ground(1), krel_rgb(64, 64, 64));
  EXPECT_EQ(ground(3), krel_rgb(64, 64, 64));
  EXPECT_EQ(ground(4), krel_rgb(0, 0, 0));
  model.set_linewrap(false);
  EXPECT_FALSE(model.selection.selecting);
  model.render(bitmap);
  EXPECT_EQ(ground(1), krel_rgb(0, 0, 0)) << "the highlight goes with the selection";
}

}  // namespace
