// Popup definitions from the server, the order the Control-digit keys count popups in, and where
// a window may be placed.
#include <gtest/gtest.h>

#include <string>

#include "client/widgets/popups/popup_model.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

// The debug log at level 3, so warnings and errors reach the capture.
struct verbose_log : log_capture {
  verbose_log() { debug_level = 3; }
};

// Fills only the fields the checks read. Width and height default to 0, which the size test shows
// falls back to 80 by 24, and the command and options default to empty.
popup_definition definition(const char* name, const char* title, int width = 0, int height = 0,
                            const char* command = "", const char* options = "") {
  popup_definition d;
  d.name = name;
  d.display_name = title;
  d.width = width;
  d.height = height;
  d.command = command;
  d.options = options;
  return d;
}

// Each refused definition must make check_popup_definition return false and log its reason.
TEST(PopupDefinition, RefusedDefinitionsSayWhy) {
  const std::string long_name(100, 'n');
  struct refused_case {
    popup_definition d;
    const char* message;
  };
  // The first two cases expect the whole log line, newline included; the others match only a
  // phrase, so their log lines may hold more text around it. A newline and a byte above 127 are
  // both refused in a name.
  const refused_case cases[] = {
      {definition("", "Title"), "Error in krel_popup_manager::create_window(), no name.\n"},
      {definition("Who", ""), "Error in krel_popup_manager::create_window(), no title.\n"},
      {definition(long_name.c_str(), "Title"), "name of 100 characters is too long"},
      {definition("Wh\no", "Title"), "name has a control or 8-bit character"},
      {definition("Who\xe9", "Title"), "name has a control or 8-bit character"},
  };
  for (const refused_case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case builds a fresh capture, so text logged by an earlier case cannot satisfy a later
    // case's search.
    verbose_log log;
    checked_popup_definition out;
    EXPECT_FALSE(check_popup_definition(c.d, out));
    EXPECT_NE(log.text().find(c.message), std::string::npos) << log.text();
  }
  checked_popup_definition out;
  // A 99-character name passes and the 100-character one is refused, so 99 is the longest name
  // accepted.
  EXPECT_TRUE(check_popup_definition(definition(std::string(99, 'n').c_str(), "Title"), out));
}

// Each dimension is judged alone: 401 columns fall back to 80 while 14 lines stay, and 201 lines
// fall back to 24 while 44 columns stay. 400 by 200 is kept whole. Zero and negative sizes fall
// back silently, while only the oversize values log "out of range".
TEST(PopupDefinition, SizesOutOfRangeFallBackTo80By24) {
  struct size_case {
    int width, height, columns, lines;
    bool logged;
  };
  const size_case cases[] = {
      {0, 0, 80, 24, false},   {-5, -1, 80, 24, false},  {44, 14, 44, 14, false},
      {401, 14, 80, 14, true}, {44, 201, 44, 24, true},  {400, 200, 400, 200, false},
  };
  for (const size_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    verbose_log log;
    checked_popup_definition out;
    // An out-of-range size never refuses the definition; it only changes the stored size.
    ASSERT_TRUE(check_popup_definition(definition("Score", "Score", c.width, c.height), out));
    EXPECT_EQ(out.columns, c.columns);
    EXPECT_EQ(out.lines, c.lines);
    EXPECT_EQ(log.text().find("out of range") != std::string::npos, c.logged);
  }
}

// Words are split on spaces and tabs, with leading and trailing blanks ignored. A word must match
// whole, so "nowrapx" sets nothing, and a null string is accepted with menuonly left false.
TEST(PopupDefinition, OptionsAreWordsAndUnknownOnesAreLogged) {
  verbose_log log;
  popup_options o = parse_popup_options("  menuonly\tnowrap  frobnicate ");
  EXPECT_TRUE(o.menuonly);
  EXPECT_TRUE(o.nowrap);
  EXPECT_FALSE(o.noscroll);
  EXPECT_NE(log.text().find("unknown option 'frobnicate' ignored"), std::string::npos);
  EXPECT_TRUE(parse_popup_options("noscroll").noscroll);
  EXPECT_FALSE(parse_popup_options("nowrapx").nowrap);
  EXPECT_FALSE(parse_popup_options(nullptr).menuonly);
}

// A 300-character command does not refuse the definition; what is kept is 256 characters long.
TEST(PopupDefinition, TheOpenCommandIsCutTo256Characters) {
  checked_popup_definition out;
  std::string command(300, 'c');
  ASSERT_TRUE(check_popup_definition(definition("Who", "Who", 40, 10, command.c_str()), out));
  EXPECT_EQ(out.command.size(), 256u);
}

// add takes an index and whether the popup is menu-only, and nth counts from 1. Popups that are
// not menu-only come first, latest added first (2, then 0); then the menu-only ones, latest first
// (3, then 1). Numbers past the count, zero, negatives and any number after clear give -1.
TEST(PopupOrder, ButtonsCountFirstNewestFirstThenMenuOnlyPopups) {
  popup_order order;
  order.add(0, false);
  order.add(1, true);
  order.add(2, false);
  order.add(3, true);
  EXPECT_EQ(order.nth(1), 2);
  EXPECT_EQ(order.nth(2), 0);
  EXPECT_EQ(order.nth(3), 3);
  EXPECT_EQ(order.nth(4), 1);
  EXPECT_EQ(order.nth(5), -1);
  EXPECT_EQ(order.nth(0), -1);
  EXPECT_EQ(order.nth(-3), -1);
  order.clear();
  EXPECT_EQ(order.nth(1), -1);
}

// clamp_popup_position takes the position, the window width and a 1024 by 768 screen. With width
// 300, an x of -150 (minus half the width) or 874 (1024 - 150) goes back to 48, while -149 and 873
// are kept. A y of -1 or 748 (768 - 20) also goes back to 48.
TEST(PopupPlacement, PositionsNearAnEdgeGoBackTo48) {
  struct place_case {
    int x, y, width;
    int want_x, want_y;
  };
  const place_case cases[] = {
      {100, 100, 300, 100, 100},    // well inside
      {-150, 10, 300, 48, 10},      // half the window and more off the left edge
      {-149, 10, 300, -149, 10},    // just inside
      {874, 10, 300, 48, 10},       // 1024 - 150: at the right limit
      {873, 10, 300, 873, 10},
      {10, -1, 300, 10, 48},
      {10, 748, 300, 10, 48},       // 768 - 20
      {5000, 9000, 300, 48, 48},    // a saved position far outside the screen
  };
  for (const place_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    verbose_log log;
    popup_position p = clamp_popup_position(c.x, c.y, c.width, 1024, 768);
    EXPECT_EQ(p.x, c.want_x);
    EXPECT_EQ(p.y, c.want_y);
    // A warning must appear exactly when that coordinate was moved, so a kept position logs
    // nothing for its axis.
    EXPECT_EQ(log.text().find("X value") != std::string::npos, c.want_x != c.x);
    EXPECT_EQ(log.text().find("Y value") != std::string::npos, c.want_y != c.y);
  }
}

// 80 columns of 7 give 560 wide, and 24 lines of 14 plus 7 give 343 high. Zero columns and lines
// come out as 7 by 21, the same numbers one column and one line would give.
TEST(PopupPlacement, SizesFromTextAndTheButtonRow) {
  popup_size s = popup_client_size(80, 24, 7, 14);
  EXPECT_EQ(s.width, 560);
  EXPECT_EQ(s.height, 24 * 14 + 7);
  s = popup_client_size(0, 0, 7, 14);
  EXPECT_EQ(s.width, 7);
  EXPECT_EQ(s.height, 21);
  // The side is the third argument less 7 (46 gives 39) but never below 1 (2 gives 1). The first
  // button sits 4 past the given corner, and each later index moves 43 along x, the side plus 4.
  popup_button_rect first = popup_button_place(500, 600, 46, 0);
  popup_button_rect second = popup_button_place(500, 600, 46, 1);
  EXPECT_EQ(first.side, 39);
  EXPECT_EQ(first.x, 504);
  EXPECT_EQ(first.y, 604);
  EXPECT_EQ(second.x, 504 + 43);
  EXPECT_EQ(popup_button_place(0, 0, 2, 0).side, 1);
}

}  // namespace
