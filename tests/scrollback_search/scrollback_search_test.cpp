#include <gtest/gtest.h>

#include <string>

#include "client/display/textctrl_model.h"
#include "tests/display/log_capture.h"

namespace {

// Cells 8 x 16: a 10-character window is 80 pixels wide, 10 rows are 160 pixels high.
struct search_fixture : ::testing::Test {
  std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 16);
  krel_textctrl_model control;

  void SetUp() override {
    control.set_font(font.get());
    control.set_client_size(80, 160);
  }
  void add_lines(int from, int count) {
    for (int i = from; i < from + count; ++i) control.append_text(("line " + std::to_string(i) + "\n").c_str());
  }
  // The text of match m as display text, joined over wrapped display lines.
  std::string match_text(size_t m) {
    auto where = control.match_position(m);
    if (!where) return "<none>";
    std::string text;
    for (int line = where->start_line; line <= where->end_line; ++line) {
      std::string t = control.line_text(line);
      int from = line == where->start_line ? where->start_offset : 0;
      int to = line == where->end_line ? where->end_offset : int(t.size()) - 1;
      text += t.substr(size_t(from), size_t(to - from + 1));
    }
    return text;
  }
};

TEST_F(search_fixture, matches_are_found_whatever_the_case_and_never_across_a_line_end) {
  struct {
    const char* text;
    const char* needle;
    size_t matches;
  } cases[] = {
      {"The Dragon sleeps\nA dragon wakes\n", "dragon", 2},
      {"The Dragon sleeps\nA dragon wakes\n", "DRAGON", 2},
      {"The Dragon sleeps\nA dragon wakes\n", "Dragon wakes", 1},
      {"ab\ncd\n", "bc", 0},                 // the line end lies between them
      {"ab\ncd\n", "b\nc", 1},               // the search text stops at its line end: "b"
      {"aaaa\n", "aa", 2},                   // matches do not overlap
      {"xyz\n", "", 0},
      {"x\n", "longer than the text", 0},
      {"1 + 1 = 2, [ok]\n", "[ok]", 1},      // nothing but letters is folded
      {"tab\there\n", "b   ", 1},            // a tab is stored as the spaces it shows
  };
  for (const auto& c : cases) {
    control.clear_text();
    control.append_text(c.text);
    EXPECT_EQ(control.find(c.needle), c.matches) << c.text << " / " << c.needle;
  }
}

TEST_F(search_fixture, a_wrapped_line_matches_as_a_whole_across_its_display_lines) {
  control.append_text("aaaa bbbb ccccdd ddeeee\n");  // 10 characters a row: the words wrap
  ASSERT_GT(control.render_line_count(), 2u);
  ASSERT_EQ(control.find("bbbb ccccdd dd"), 1u);
  auto where = control.match_position(0);
  ASSERT_TRUE(where);
  EXPECT_LT(where->start_line, where->end_line) << "the match spans display lines";
  EXPECT_EQ(match_text(0), "bbbb ccccdd dd");
  // Re-wrapping at another width keeps the match on the same text.
  control.set_client_size(48, 160);
  EXPECT_EQ(match_text(0), "bbbb ccccdd dd");
}

TEST_F(search_fixture, text_arriving_during_a_search_is_searched_even_when_cut_inside_a_word) {
  add_lines(0, 5);
  control.append_text("a need");
  EXPECT_EQ(control.find("needle"), 0u);
  control.append_text("le here\nneedle again\n");
  EXPECT_EQ(control.match_count(), 2u);
  EXPECT_EQ(match_text(0), "needle");
  EXPECT_EQ(match_text(1), "needle");
  EXPECT_EQ(control.current_match(), -1) << "arriving matches do not move the view";
  control.clear_text();
  EXPECT_EQ(control.match_count(), 0u);
  control.append_text("NEEDLE\n");
  EXPECT_EQ(control.match_count(), 1u) << "the search stays open over cleared text";
  control.end_search();
  control.append_text("needle\n");
  EXPECT_EQ(control.match_count(), 0u);
  EXPECT_FALSE(control.searching());
}

TEST_F(search_fixture, a_match_that_straddles_two_text_blocks_is_found) {
  control.set_linewrap(false);
  // Fill the first block up to three bytes before its end, then put the word across the edge.
  const size_t block = krel_text_arena::block_bytes;
  std::string filler;
  while (filler.size() + 60 < block - 3) filler += std::string(59, 'x') + "\n";
  filler += std::string(block - 3 - filler.size(), 'y');
  control.append_text(filler.c_str());
  control.append_text("WORD of the day\n");
  add_lines(0, 3);
  control.append_text("word\n");
  ASSERT_EQ(control.find("word"), 2u);
  EXPECT_EQ(match_text(0), "WORD");
  EXPECT_EQ(match_text(1), "word");
  // Cut at the block edge in two appends, the same.
  control.clear_text();
  control.append_text(filler.c_str());
  EXPECT_EQ(control.find("word"), 0u);
  control.append_text("wo");
  control.append_text("rd\n");
  EXPECT_EQ(control.match_count(), 1u);
  EXPECT_EQ(match_text(0), "word");
}

TEST_F(search_fixture, moving_between_matches_starts_at_the_newest_and_wraps_both_ways) {
  add_lines(0, 40);
  control.append_text("target 1\n");
  add_lines(40, 40);
  control.append_text("target 2\n");
  add_lines(80, 40);
  control.append_text("target 3\n");  // within the last window-full
  add_lines(120, 3);
  ASSERT_EQ(control.find("Target"), 3u);
  EXPECT_EQ(control.current_match(), 2);
  EXPECT_TRUE(control.is_following()) << "a match among the newest rows needs no scrolling";

  auto on_screen = [&](int line) {
    for (int row = 0; row < control.visible_line_count(); ++row)
      if (row != control.live_rows() || control.live_rows() == 0)
        if (control.line_at_row(row) == line) return true;
    return false;
  };
  control.find_older();
  EXPECT_EQ(control.current_match(), 1);
  EXPECT_TRUE(control.held());
  EXPECT_TRUE(on_screen(control.match_position(1)->start_line));
  EXPECT_EQ(control.line_text(control.match_position(1)->start_line), "target 2");
  control.find_older();
  EXPECT_TRUE(on_screen(control.match_position(0)->start_line));
  control.find_older();
  EXPECT_EQ(control.current_match(), 2) << "past the oldest comes the newest again";
  control.find_newer();
  EXPECT_EQ(control.current_match(), 0) << "past the newest comes the oldest again";
  control.end_search();
  EXPECT_TRUE(control.is_following());
  EXPECT_EQ(control.view_line(), control.current_line());
  EXPECT_EQ(control.match_count(), 0u);
}

TEST_F(search_fixture, matches_on_screen_are_painted_on_their_grounds) {
  control.append_text("abc key def\nkey\n");  // 10 a row: "abc key " wraps before "def"
  control.find("KEY");
  ASSERT_EQ(control.match_count(), 2u);
  krel_bitmap bitmap(80, 160);
  control.render(bitmap);
  // Row 0 is the bottom (empty) line; "key" is on row 1, "abc key " on row 3. Cells have a clear
  // one-pixel border, so a cell's corner shows its ground.
  auto ground = [&](int row, int column) { return bitmap.rgb_at(column * 8, 160 - 16 - 1 - row * 16); };
  EXPECT_EQ(ground(1, 0), control.current_match_ground) << "the newest match is current";
  EXPECT_EQ(ground(1, 2), control.current_match_ground);
  EXPECT_EQ(ground(3, 4), control.match_ground);
  EXPECT_EQ(ground(3, 6), control.match_ground);
  EXPECT_EQ(ground(3, 3), control.background()) << "the blank before the word";
  EXPECT_EQ(ground(3, 7), control.background()) << "the blank after the word";
  control.end_search();
  control.render(bitmap);
  EXPECT_EQ(ground(1, 0), control.background());
}

TEST_F(search_fixture, every_step_of_a_search_is_in_the_debug_log) {
  log_capture log;
  add_lines(0, 50);
  control.find("line 7");
  control.find_older();
  control.end_search();
  EXPECT_TRUE(log.contains("krel_textctrl_model::find() - 'line 7': 1 matches, current 0 at line 7"));
  EXPECT_TRUE(log.contains("krel_textctrl_model::find_older() - 'line 7'"));
  EXPECT_TRUE(log.contains("krel_textctrl_model::end_search() - '': 0 matches"));
}

}  // namespace
