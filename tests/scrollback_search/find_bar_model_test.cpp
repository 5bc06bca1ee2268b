/*
 * Tests how find_bar_model drives the search of a krel_textctrl_model scrollback. The bar is
 * opened, and typed text reaches the scrollback's search. Keys step between matches or close the
 * bar. The status string counts matches starting from the newest, which is 1. The fixture fills
 * 200 short lines, "entry 0" to "entry 199", into a 160 x 160 window. With 8 x 16 cells that
 * window is 20 columns by 10 rows, so no line wraps.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/display/textctrl_model.h"
#include "client/widgets/find_bar/find_bar_model.h"

namespace {

struct find_bar_fixture : ::testing::Test {
  std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 16);
  krel_textctrl_model scrollback;
  find_bar_model bar;

  void SetUp() override {
    scrollback.set_font(font.get());
    scrollback.set_client_size(160, 160);
    for (int i = 0; i < 200; ++i) scrollback.append_text(("entry " + std::to_string(i) + "\n").c_str());
    bar.set_scrollback(&scrollback);
  }
};

TEST_F(find_bar_fixture, typing_searches_and_the_status_counts_from_the_newest_match) {
  bar.open();
  EXPECT_EQ(bar.status(), "");
  // The match ignores case: entry 1, entry 10..19 and entry 100..199 give 1 + 10 + 100 = 111
  // matches.
  bar.text_changed("ENTRY 1");  // entry 1, 10..19, 100..199
  EXPECT_EQ(scrollback.match_count(), 111u);
  EXPECT_EQ(bar.status(), "1 of 111");
  EXPECT_FALSE(bar.key(find_bar_key::next_older));
  EXPECT_EQ(bar.status(), "2 of 111");
  // From "2 of 111" the first step reaches 1, and the second wraps past the newest to 111.
  bar.key(find_bar_key::next_newer);
  bar.key(find_bar_key::next_newer);
  EXPECT_EQ(bar.status(), "111 of 111") << "past the newest comes the oldest";
  bar.text_changed("entry 7");  // 7, 70..79
  EXPECT_EQ(bar.status(), "1 of 11");
  // The newest "entry 7" match is entry 79, about 120 lines above the end and far outside the 10
  // visible rows, so the view stops following.
  EXPECT_TRUE(scrollback.held()) << "entry 79 is far back";
  bar.text_changed("dragon");
  EXPECT_EQ(bar.status(), "No matches");
}

// Closing ends the search and returns the view to following, but the bar keeps its text. Reopening
// runs the search on that text again: "entry 5" matches 5 and 50..59, which is 11.
TEST_F(find_bar_fixture, escape_closes_follows_again_and_reopening_searches_the_kept_text) {
  bar.open();
  bar.text_changed("entry 5");
  ASSERT_TRUE(scrollback.held());
  EXPECT_TRUE(bar.key(find_bar_key::close));
  EXPECT_FALSE(bar.is_open());
  EXPECT_TRUE(scrollback.is_following());
  EXPECT_FALSE(scrollback.searching());
  bar.open();
  EXPECT_EQ(bar.text(), "entry 5");
  EXPECT_EQ(scrollback.match_count(), 11u);
  EXPECT_TRUE(scrollback.held());
}

// With no set_scrollback call, the bar still opens and takes keys: next_older returns false, close
// returns true, and the status stays empty.
TEST_F(find_bar_fixture, a_closed_bar_or_one_without_a_scrollback_searches_nothing) {
  bar.text_changed("entry");
  EXPECT_FALSE(scrollback.searching()) << "typing reaches the search only while the bar is open";
  find_bar_model lone;
  lone.open();
  lone.text_changed("entry");
  EXPECT_FALSE(lone.key(find_bar_key::next_older));
  EXPECT_EQ(lone.status(), "");
  EXPECT_TRUE(lone.key(find_bar_key::close));
}

}  // namespace
