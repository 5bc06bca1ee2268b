/*
 * Tests the split view of krel_textctrl_model. While the view is held (scrolled back), the bottom
 * live_rows() rows keep showing the newest lines below a divider row, and the held text stays
 * fixed above it. The fixture uses 10 rows of 10 characters, row 0 at the bottom, with a split
 * setting of 3. The tests check the live-row count against the setting, the window height and top
 * anchoring. They also check that pixel-to-line translation, selection painting and link clicks
 * through krel_selection_controller reach lines in both panes.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/display/selection_controller.h"
#include "client/display/selection_geometry.h"
#include "client/display/textctrl_model.h"

namespace {

// Cells 8 x 16 in an 80 x 160 window: 10 rows of 10 characters, row 0 at the bottom.
struct split_fixture : ::testing::Test {
  std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 16);
  krel_textctrl_model control;
  krel_bitmap bitmap{80, 160};

  void SetUp() override {
    control.set_font(font.get());
    control.set_client_size(80, 160);
    control.set_split_rows(3);
  }
  void add_lines(int from, int count) {
    for (int i = from; i < from + count; ++i) control.append_text(("line " + std::to_string(i) + "\n").c_str());
  }
  // Sample y for rgb_at, 160 - 17 - 16 r: 143 for row 0, 127 for row 1 and 95 for row 3; callers
  // add 8 to land mid-row.
  int row_top(int row) { return 160 - 16 - 1 - row * 16; }
  // The text of whichever display line is shown at screen row `row`, so the live and held panes
  // can be read alike.
  std::string row_text(int row) { return control.line_text(control.line_at_row(row)); }
};

TEST_F(split_fixture, holding_the_view_keeps_the_newest_lines_live_below_the_divider) {
  add_lines(0, 100);  // line i shows "line i"; line 100 is the empty last one
  EXPECT_EQ(control.live_rows(), 0) << "no split while following";
  // Two steps of four lines back hold the view; only then does the setting of 3 take effect as
  // three live rows.
  control.scroll_lines(-4);
  control.scroll_lines(-4);
  ASSERT_TRUE(control.held());
  ASSERT_EQ(control.live_rows(), 3);
  const int held_at = control.view_line();
  EXPECT_EQ(row_text(1), "line 99") << "the live pane shows the end";
  // Rows 0..2 are live, row 3 is the divider, and row r from 4 up shows held_at - r.
  EXPECT_EQ(row_text(4), control.line_text(held_at - 4)) << "the held rows above the divider stay in place";

  add_lines(100, 5);
  EXPECT_EQ(control.view_line(), held_at);
  EXPECT_EQ(row_text(1), "line 104") << "the live pane follows new text";
  EXPECT_EQ(row_text(2), "line 103");
  EXPECT_EQ(row_text(9), control.line_text(held_at - 9));

  control.render(bitmap);
  const int divider_middle = row_top(3) + 8;
  EXPECT_EQ(bitmap.rgb_at(40, divider_middle), control.split_divider);
  EXPECT_NE(bitmap.rgb_at(4, row_top(1) + 8), control.background()) << "live text drawn below the divider";
  EXPECT_NE(bitmap.rgb_at(4, row_top(5) + 8), control.background()) << "held text drawn above it";

  control.follow_view();
  EXPECT_EQ(control.live_rows(), 0) << "back at the end the panes join";
  control.render(bitmap);
  EXPECT_NE(bitmap.rgb_at(40, divider_middle), control.split_divider);
  EXPECT_EQ(row_text(3), "line 102");
}

TEST_F(split_fixture, the_live_pane_size_follows_the_setting_within_half_the_window) {
  add_lines(0, 50);
  control.scroll_lines(-5);
  ASSERT_TRUE(control.held());
  struct {
    int setting, live;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}, {8, 4}, {-2, 0}};
  for (const auto& c : cases) {
    control.set_split_rows(c.setting);
    EXPECT_EQ(control.live_rows(), c.live) << c.setting;
  }
  control.set_split_rows(8);
  // Two rows leave no room for three live rows, a divider and held text, so the view is held but
  // not split.
  control.set_client_size(80, 32);  // two rows: no room for a split
  control.scroll_lines(-1);
  ASSERT_TRUE(control.held());
  EXPECT_EQ(control.live_rows(), 0);
  control.top_anchored = true;
  control.set_client_size(80, 160);
  control.scroll_lines(-1);
  EXPECT_EQ(control.live_rows(), 0) << "a top-anchored view never splits";
}

TEST_F(split_fixture, mouse_positions_and_selection_reach_the_lines_of_both_panes) {
  add_lines(0, 100);
  control.scroll_lines(-5);
  control.scroll_lines(-5);
  ASSERT_EQ(control.live_rows(), 3);
  const int held_at = control.view_line();
  // The window geometry maps y from the bottom: row r covers y in [H - 16 (r + 1), H - 16 r).
  auto at = [&](int row, int x) { return translate_xy_to_line_and_offset(control, x, 160 - 16 * row - 8); };
  EXPECT_EQ(at(0, 4).line, control.current_line());
  EXPECT_EQ(at(1, 4).line, control.current_line() - 1);
  EXPECT_EQ(at(5, 4).line, held_at - 5);
  // x = 20 lies in column 2, because 20 / 8 = 2.5.
  EXPECT_EQ(at(5, 20).offset, 2);

  // A selection in the live pane is painted there.
  control.selection = {true, control.current_line() - 1, 0, control.current_line() - 1, 3};
  control.render(bitmap);
  EXPECT_EQ(bitmap.rgb_at(0, row_top(1)), krel_rgb(64, 64, 64));
  std::string text;
  // The end offset is inclusive: offsets 0 to 3 give the four characters "line".
  ASSERT_TRUE(selected_text(control, {control.current_line() - 1, 0}, {control.current_line() - 1, 3}, text));
  EXPECT_EQ(text, "line");
}

// Keeps only the last URL clicked and the last text copied; the other host callbacks do nothing.
struct recording_host : krel_selection_host {
  std::string clicked, copied;
  void copy_to_clipboard(const std::string& text) override { copied = text; }
  void url_clicked(const char* url) override { clicked = url; }
  void middle_button_clicked() override {}
  void capture_mouse() override {}
  void release_mouse() override {}
  void repaint() override {}
};

// A click on a link opens it in either pane: the live one under the divider and the held text.
TEST_F(split_fixture, links_are_clicked_in_the_live_pane_and_in_the_held_text) {
  // At 30 columns neither link line wraps, so each link stays on one display line.
  control.set_client_size(240, 160);  // 30 characters a row
  control.append_text("old www.held.example here\n");
  add_lines(0, 60);
  for (int i = 0; i < 20; ++i) control.scroll_lines(-5);  // back to the oldest line
  ASSERT_EQ(control.live_rows(), 3);
  // Arrives while the view is held, so it appears in the live pane on row 1, above the empty last
  // line.
  control.append_text("a https://live.example/x ok\n");
  recording_host host;
  krel_selection_controller mouse(control, host);
  // A left press and release in the middle of cell (row, column): x = 8 column + 4.
  auto click = [&](int row, int column) {
    krel_mouse_input down;
    down.what = krel_mouse_input::kind::left_down;
    down.left_held = true;
    down.x = column * 8 + 4;
    down.y = 160 - 16 * row - 8;
    mouse.mouse_event(down);
    krel_mouse_input up;
    up.what = krel_mouse_input::kind::left_up;
    up.x = down.x;
    up.y = down.y;
    mouse.mouse_event(up);
  };
  ASSERT_EQ(row_text(1), "a https://live.example/x ok");
  click(1, 8);
  EXPECT_EQ(host.clicked, "https://live.example/x");
  EXPECT_EQ(host.copied, "https://live.example/x");
  // The held text's first line is the one with the other link.
  int row = 0;
  while (row < 10 && control.line_at_row(row) != 0) ++row;
  ASSERT_LT(row, 10) << "the oldest line is on screen above the divider";
  ASSERT_GT(row, control.live_rows());
  click(row, 6);
  EXPECT_EQ(host.clicked, "www.held.example");
  EXPECT_TRUE(control.held()) << "a click on a link leaves the view where it was";
}

}  // namespace
