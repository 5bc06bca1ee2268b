// The group display's model: the member lines of the "group" update, the heights and rows, and
// the bars in both placements.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/widgets/group_display/group_model.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

// black is the untouched background checked in the empty health bar; frame is set as the look's
// frame colour and then counted down a column to find the outline and the separator.
const krel_rgb black(0, 0, 0), frame(192, 192, 0);
// The bars test compares pixels with this exact value, so a filled health bar must be drawn in it.
const krel_rgb hp_fill(160, 0, 0);

// Style is 0 for a plain name, 1 for a name in dots and 2 for one in dashes, as the parse cases
// below show.
krel_group_member member(int hp, int hp_max, int mana, int mana_max, int move, int move_max, int style,
                         const char* name) {
  krel_group_member m;
  m.hp = hp, m.hp_max = hp_max, m.mana = mana, m.mana_max = mana_max, m.move = move, m.move_max = move_max;
  m.style = style;
  m.name = name;
  return m;
}

// accepted is whether parse_update_line returns non-null; expected is compared only for accepted
// lines, and log must equal the whole captured text, so an accepted line must log nothing.
struct line_case {
  const char* label;
  const char* text;
  bool accepted;
  krel_group_member expected;
  std::string log;
};

// Lets gtest print a failing case by its label instead of by the bytes of the struct.
void PrintTo(const line_case& c, std::ostream* os) { *os << c.label; }

class parse_lines : public ::testing::TestWithParam<line_case> {};

TEST_P(parse_lines, as_the_display_reads_them) {
  const line_case& c = GetParam();
  log_capture log;
  // At level 2 the bad-value messages reach the capture, and the rejected cases expect exactly one
  // of them.
  debug_level = 2;
  krel_group_member m;
  // The return value is where reading of the next line starts, or null when six numbers cannot be
  // read.
  const char* next = krel_group_model::parse_update_line(c.text, m);
  EXPECT_EQ(next != nullptr, c.accepted);
  if (c.accepted) {
    EXPECT_EQ(m, c.expected);
  }
  EXPECT_EQ(log.text(), c.log);
}

// The offset in the error is the 0-based index of the number that failed: five_numbers stops at 5,
// word_first at 0 and sign_without_digit at 2. Line ends count as blanks between numbers, and
// 99999999999 clamps to 2147483647.
INSTANTIATE_TEST_SUITE_P(
    group, parse_lines,
    ::testing::Values(
        line_case{"full_row", "120 150 80 100 60 70 Aldo", true, member(120, 150, 80, 100, 60, 70, 0, "Aldo"), ""},
        line_case{"short_row_after_separator", "40 40 0 0 55 60 -Rex-\n", true,
                  member(40, 40, 0, 0, 55, 60, 2, "Rex"), ""},
        line_case{"short_row", "1 2 3 4 5 6 .Bob.", true, member(1, 2, 3, 4, 5, 6, 1, "Bob"), ""},
        line_case{"marker_without_closing", "1 2 3 4 5 6 -Rex", true, member(1, 2, 3, 4, 5, 6, 2, "Rex"), ""},
        line_case{"inner_dash_kept", "1 2 3 4 5 6 -Ann-Marie-\r\n", true, member(1, 2, 3, 4, 5, 6, 2, "Ann-Marie"),
                  ""},
        line_case{"plain_name_keeps_inner_dash", "1 2 3 4 5 6 Mid-dle", true,
                  member(1, 2, 3, 4, 5, 6, 0, "Mid-dle"), ""},
        line_case{"name_with_blanks", "1 2 3 4 5 6   Sir Bob the Bold\n7", true,
                  member(1, 2, 3, 4, 5, 6, 0, "Sir Bob the Bold"), ""},
        line_case{"signs_and_tabs", "-5\t+10 0 0 -0 3 X", true, member(-5, 10, 0, 0, 0, 3, 0, "X"), ""},
        line_case{"huge_values_saturate", "99999999999 1 1 1 1 1 Z", true, member(2147483647, 1, 1, 1, 1, 1, 0, "Z"), ""},
        line_case{"numbers_run_over_line_ends", "1 2 3\n4 5 6 Bob", true, member(1, 2, 3, 4, 5, 6, 0, "Bob"), ""},
        line_case{"no_name", "1 2 3 4 5 6\n", true, member(1, 2, 3, 4, 5, 6, 0, ""), ""},
        line_case{"five_numbers", "1 2 3 4 5", false, {},
                  "krel_group_display::parse_update_line() - bad value at offset 5.\n"},
        line_case{"word_first", "Aldo 1 2 3 4 5 6", false, {},
                  "krel_group_display::parse_update_line() - bad value at offset 0.\n"},
        line_case{"sign_without_digit", "1 2 - 4 5 6 X", false, {},
                  "krel_group_display::parse_update_line() - bad value at offset 2.\n"},
        line_case{"empty", "", false, {}, "krel_group_display::parse_update_line() - bad value at offset 0.\n"}),
    [](const ::testing::TestParamInfo<line_case>& info) { return std::string(info.param.label); });

TEST(group_model, updates_replace_the_list_and_stop_at_a_bad_line) {
  log_capture log;
  krel_group_model model;
  // Each update replaces the whole list instead of appending to it.
  model.update_group("10 20 30 40 50 60 Aldo\n1 1 1 1 1 1 -Rex-\n");
  ASSERT_EQ(model.members().size(), 2u);
  EXPECT_EQ(model.members()[1].name, "Rex");

  // Reading stops at "broken line": A and B, read before it, are kept and C after it is dropped.
  model.update_group("1 1 1 1 1 1 A\n2 2 2 2 2 2 B\nbroken line\n3 3 3 3 3 3 C\n");
  ASSERT_EQ(model.members().size(), 2u) << "a bad third line keeps the first two";
  EXPECT_EQ(model.members()[1].name, "B");

  // The short line borrows the next line's numbers, and that line is then read again.
  model.update_group("1 2 3\n4 5 6 Bob\n");
  ASSERT_EQ(model.members().size(), 1u);
  EXPECT_EQ(model.members()[0], member(1, 2, 3, 4, 5, 6, 0, "Bob"));

  // Empty text and a null pointer both leave the list empty.
  model.update_group("");
  EXPECT_TRUE(model.empty());
  model.update_group(nullptr);
  EXPECT_TRUE(model.empty());
  model.update_group("1 2 3 4 5");
  EXPECT_TRUE(model.empty()) << "a single line of five numbers leaves nothing to show";
}

TEST(group_model, a_list_past_the_limit_keeps_its_first_members) {
  log_capture log;
  krel_group_model model;
  std::string update;
  // Five hundred valid lines; only the first max_members are kept, so the last one kept is named
  // m(max_members-1).
  for (int i = 0; i < 500; ++i) update += "1 1 1 1 1 1 m" + std::to_string(i) + "\n";
  model.update_group(update.c_str());
  ASSERT_EQ(model.members().size(), krel_group_model::max_members);
  EXPECT_EQ(model.members().back().name, "m" + std::to_string(krel_group_model::max_members - 1));
}

TEST(group_model, every_prefix_of_an_update_parses_to_a_prefix_of_its_members) {
  log_capture log;
  const std::string text = "120 150 80 100 60 70 Aldo\n40 40 0 0 55 60 -Rex-\n7 9 1 1 3 3 .Tom.\n";
  krel_group_model whole;
  whole.update_group(text.c_str());
  ASSERT_EQ(whole.members().size(), 3u);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    krel_group_model part;
    part.update_group(text.substr(0, cut).c_str());
    ASSERT_LE(part.members().size(), 3u) << cut;
    // A cut inside a line can leave its last member half read (a cut inside "Rex" gives "R"), so
    // only the members before the last are compared.
    for (size_t i = 0; i + 1 < part.members().size(); ++i) EXPECT_EQ(part.members()[i], whole.members()[i]) << cut;
  }
}

TEST(group_model, heights_and_rows) {
  auto font = make_block_font(7, 13);
  krel_group_model model;
  model.set_font(*font);
  // With a 7-by-13 block font a full row is 20 high and a short row 11, and each takes one more
  // pixel than that: full rows start 21 apart and short rows 12 apart.
  EXPECT_EQ(model.full_height(), 20);
  EXPECT_EQ(model.short_height(), 11);
  // update_group returns true when the required height changes; two full rows need 2*21 + 1 = 43.
  EXPECT_TRUE(model.update_group("1 1 1 1 1 1 A\n1 1 1 1 1 1 B\n"));
  EXPECT_EQ(model.required_height(), 2 * 21 + 7 - 6);
  EXPECT_FALSE(model.update_group("2 2 2 2 2 2 C\n2 2 2 2 2 2 D\n")) << "same rows, same height";
  EXPECT_TRUE(model.update_group("1 1 1 1 1 1 A\n1 1 1 1 1 1 B\n1 1 1 1 1 1 -C-\n1 1 1 1 1 1 -D-\n"));
  // Two full and two short rows: 42 + 24 + 7 = 73.
  EXPECT_EQ(model.required_height(), 2 * 21 + 2 * 12 + 7);
  const auto rows = model.rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].y, 1);
  EXPECT_EQ(rows[1].y, 22);
  EXPECT_EQ(rows[2].y, 43 + 1 + 3) << "one pixel for the separator line, three more below it";
  EXPECT_EQ(rows[3].y, rows[2].y + 12);
  EXPECT_LT(rows[3].y + rows[3].height, model.required_height() - 1) << "the last row ends inside the outline";

  // tooltip_at takes a y coordinate; y 0 lies above the first row, which starts at 1, so it names
  // nobody.
  EXPECT_EQ(model.tooltip_at(rows[1].y + 2), "Status for group member 'B'.");
  EXPECT_EQ(model.tooltip_at(0), "");

  // One separator line only, between the full rows and the first short row.
  krel_bitmap b(160, model.required_height());
  krel_group_look look;
  look.frame_colour = frame;
  model.render(b, *font, look);
  int separator_rows = 0;
  // Counts frame-coloured pixels down the middle column, leaving out the top and bottom outline
  // rows.
  for (int y = 1; y < b.height() - 1; ++y) separator_rows += b.rgb_at(80, y) == frame;
  EXPECT_EQ(separator_rows, 1);
  EXPECT_EQ(b.rgb_at(80, rows[2].y - 3), frame);
  EXPECT_EQ(b.rgb_at(0, 10), frame) << "outline";
  EXPECT_EQ(b.rgb_at(159, 10), frame);

  // Short rows only: the separator space but no line.
  model.update_group("1 1 1 1 1 1 -C-\n");
  // Short rows only: the first row starts at 4 and the height is 12 + 7 = 19.
  EXPECT_EQ(model.rows()[0].y, 4);
  EXPECT_EQ(model.required_height(), 12 + 7);
}

// Where the health bar of the first full row is filled, for each placement and bar style.
TEST(group_model, bars_fill_from_the_placement_side) {
  auto font = make_block_font(7, 13);
  krel_group_model model;
  model.set_font(*font);
  model.update_group("25 100 0 0 50 100 Aldo\n0 0 10 10 10 10 Rex\n");
  // w is the width less its two outline columns. Worked: length = (7*158 - 21)/16 - 3 = 1085/16 -
  // 3 = 67 - 3 = 64, and Aldo's 25 of 100 health fills 64/4 = 16 pixels.
  const int width = 160, w = width - 2;
  const int length = (7 * w - 21) / 16 - 3;  // vertical style
  const int fill = length / 4;
  struct look_case {
    group_placement placement;
    bool inverted;
    int filled_x, empty_x;
  };
  // Health bar at x = 4; rows of the first full row from y = 1 + 2.
  const look_case cases[] = {
      {group_placement::own_area, false, 4 + 1, 4 + fill + 2},
      {group_placement::own_area, true, 4 + fill + 2, 4 + 1},
      {group_placement::docked, false, 4 + length - 2, 4 + length - fill - 2},
      {group_placement::docked, true, 4 + 1, 4 + length - 2},
  };
  const int y = 1 + 2 + 2;  // inside the bar, below its edge row
  // For own_area the fill starts at the bar's left end (x 5 filled, x 22 not); for docked it
  // starts at the right end (x 66 filled, x 50 not). Inverted bars swap the two sides.
  for (const look_case& c : cases) {
    krel_group_look look;
    look.placement = c.placement;
    look.inverted_bars = c.inverted;
    // A fresh bitmap for each case, so pixels from an earlier render cannot satisfy a later check.
    krel_bitmap b(width, model.required_height());
    model.render(b, *font, look);
    EXPECT_EQ(b.rgb_at(c.filled_x, y), hp_fill) << int(c.placement) << c.inverted;
    EXPECT_NE(b.rgb_at(c.empty_x, y), hp_fill) << int(c.placement) << c.inverted;
  }
  // hp 0 of 0 draws no health bar at all for the second member.
  krel_group_look look;
  look.inverted_bars = false;
  krel_bitmap b(width, model.required_height());
  model.render(b, *font, look);
  const auto rows = model.rows();
  // t is a third of the row's height less four; for a full row of 20 that is 5 pixel rows, the
  // health bar's band, which must stay black across the bar's whole length for Rex.
  const int t = (rows[1].height - 4) / 3;
  for (int x = 3; x < 4 + length + 1; ++x)
    for (int yy = rows[1].y + 2; yy < rows[1].y + 2 + t; ++yy) ASSERT_EQ(b.rgb_at(x, yy), black) << x << "," << yy;
}

TEST(group_model, any_size_draws_inside_the_bitmap) {
  auto font = make_block_font(7, 13);
  krel_group_model model;
  model.set_font(*font);
  // B has health above a negative maximum and mana far above its maximum. The test has no
  // expectations and passes when every render returns, down to a width of 1.
  model.update_group("1 1 1 1 1 1 A\n5 -5 99999 3 0 0 .B.\n1 1 1 1 1 1 -C-\n");
  for (int width : {1, 2, 5, 30, 160})
    for (bool vertical : {true, false})
      for (group_placement p : {group_placement::own_area, group_placement::docked}) {
        krel_bitmap b(width, model.required_height());
        krel_group_look look;
        look.vertical = vertical;
        look.placement = p;
        model.render(b, *font, look);
      }
}

}  // namespace
