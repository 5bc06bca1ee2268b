/*
 * Tests parse_map_text, the reader of the server's automap text, mostly on texts built by
 * map_text_from_grid from a known grid. Each test builds or edits a text, parses it into an
 * automap_grid and checks the grid, the slide direction, the flash mode and level, and the list of
 * bogus characters against what went in. After the movement byte the fixture text has 58 rows:
 * sections 1, 2, 2a, 2b and 3, each row ended by a line feed. split_rows and rows_joined let a
 * test change one row by its index. Tests that check logging set the global debug_level and read
 * the text a log_capture collected.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/widgets/automap/map_text.h"
#include "core/log.h"
#include "tests/automap/map_text_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// Lets tests pass a std::string; the length is the string's size, so the parse never depends on a
// terminating zero.
map_text_result parse(const std::string& text, automap_grid& grid) {
  return parse_map_text(text.data(), static_cast<int>(text.size()), grid);
}

// The text of the sample grid, with its rows split so a test can change one.
std::string rows_joined(const std::vector<std::string>& rows) {
  // Every row, the last included, gets a line feed, as map_text_from_grid writes it, so split then
  // rejoined text equals the original.
  std::string out;
  for (const auto& r : rows) out += r + "\n";
  return out;
}

// Splits on line feeds and drops them; a trailing line feed adds no empty row, because the loop
// stops once start passes the end.
std::vector<std::string> split_rows(const std::string& body) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    rows.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

}  // namespace

TEST(MapText, WellFormedTextFillsEveryCellOfTheGrid) {
  const automap_grid expected = sample_grid();
  automap_grid grid;
  grid.at(0, 0).code = 99;  // a leftover from the previous map is cleared
  map_text_result r = parse(map_text_from_grid(expected, 'A'), grid);
  EXPECT_TRUE(grid == expected);
  EXPECT_EQ(r.slide, map_slide::north);
  EXPECT_EQ(r.flash_mode, 0);
  EXPECT_EQ(r.flash_level, 0);
  EXPECT_TRUE(r.bogus.empty());
  EXPECT_EQ(grid.at(11, 10).code, automap::edge_wall);
  // Corner (12, 12) was built as 1 | (edge_wall << 16): falling_diagonal reads the low half and
  // rising_diagonal the high half.
  EXPECT_EQ(automap::falling_diagonal(grid.at(12, 12).code), 1);
  EXPECT_EQ(automap::rising_diagonal(grid.at(12, 12).code), automap::edge_wall);
}

TEST(MapText, MovementAndFlashCodes) {
  struct movement_case {
    char code;
    map_slide slide;
  };
  // 'A' to 'H' map to the eight directions in this order; '@', 'I' and lowercase 'a' all give no
  // slide.
  for (movement_case c : {movement_case{'A', map_slide::north}, {'B', map_slide::east}, {'C', map_slide::south},
                          {'D', map_slide::west}, {'E', map_slide::northeast}, {'F', map_slide::southeast},
                          {'G', map_slide::southwest}, {'H', map_slide::northwest}, {'@', map_slide::none},
                          {'I', map_slide::none}, {'a', map_slide::none}}) {
    SCOPED_TRACE(std::string("movement ") + c.code);
    automap_grid grid;
    EXPECT_EQ(parse(map_text_from_grid(sample_grid(), c.code), grid).slide, c.slide);
  }
  struct flash_case {
    char code;
    int mode, level;
  };
  // 'A' gives mode 1 at level 1 and 'B' mode 2 at level 9; 'C' and a missing flash byte both give
  // no flash, and the flash byte never changes the grid.
  for (flash_case c : {flash_case{'A', 1, 1}, {'B', 2, 9}, {'C', 0, 0}, {'\0', 0, 0}}) {
    // A zero byte would end the trace text early, so it prints as '0'.
    SCOPED_TRACE(std::string("flash ") + (c.code ? c.code : '0'));
    automap_grid grid;
    map_text_result r = parse(map_text_from_grid(sample_grid(), 'A', c.code), grid);
    EXPECT_EQ(r.flash_mode, c.mode);
    EXPECT_EQ(r.flash_level, c.level);
    EXPECT_TRUE(grid == sample_grid());
  }
}

TEST(MapText, SlideOffsetsStartWhereTheNewRoomStood) {
  struct offset_case {
    map_slide slide;
    map_offset offset;
  };
  // At zoom 9 each offset is 2 x 9 = 18 pixels, signed against the move: north starts 18 down,
  // east starts 18 left.
  for (offset_case c : {offset_case{map_slide::north, {0, 18}}, {map_slide::east, {-18, 0}},
                        {map_slide::south, {0, -18}}, {map_slide::west, {18, 0}},
                        {map_slide::northeast, {-18, 18}}, {map_slide::southeast, {-18, -18}},
                        {map_slide::southwest, {18, -18}}, {map_slide::northwest, {18, 18}},
                        {map_slide::none, {0, 0}}}) {
    EXPECT_EQ(slide_offset(c.slide, 9), c.offset) << static_cast<int>(c.slide);
  }
}

TEST(MapText, BlankLinesAreNeverRows) {
  const automap_grid expected = sample_grid();
  std::string text = map_text_from_grid(expected, 'C');
  // A line feed right after the movement code, and doubled line feeds between rows.
  std::string spaced = "C\n";
  // The first byte is replaced by "C\n" and each line feed becomes three, so every row is followed
  // by empty lines the parser must skip.
  for (size_t i = 1; i < text.size(); ++i) {
    spaced += text[i];
    if (text[i] == '\n') spaced += "\n\n";
  }
  automap_grid grid;
  map_text_result r = parse(spaced, grid);
  EXPECT_TRUE(grid == expected);
  EXPECT_TRUE(r.bogus.empty());
}

TEST(MapText, OverlongRowsAreCutAndLoggedPerSection) {
  // Dropping the movement byte makes row indices count from section 1's first row.
  const std::string body = map_text_from_grid(sample_grid(), 'A').substr(1);
  struct overlong_case {
    int row;  // index among all rows of the text
    const char* section;
  };
  // Section 1 rows 0..11, 2: 12..22, 2a: 23..34, 2b: 35..46, 3: 47..57.
  for (overlong_case c : {overlong_case{0, "1"}, {13, "2"}, {23, "2a"}, {46, "2b"}, {57, "3"}}) {
    SCOPED_TRACE(c.section);
    std::vector<std::string> rows = split_rows(body);
    // Only the first extra character, 'Z', is reported, and the row's cells still come out as in
    // the whole text.
    rows[static_cast<size_t>(c.row)] += "Zjunk";
    log_capture log;
    debug_level = 2;
    automap_grid grid;
    map_text_result r = parse("A" + rows_joined(rows), grid);
    EXPECT_TRUE(grid == sample_grid());
    ASSERT_EQ(r.bogus.size(), 1u);
    EXPECT_EQ(r.bogus[0], (map_bogus_char{c.section, 'Z'}));
    // 'Z' is 90: the log shows the character's decimal code and the section name, once per bad
    // row.
    const std::string expected = "Error in krel_automap_renderer::display_socket_data() - bogus char '90' found in "
                                 "section " + std::string(c.section) + ".\n";
    EXPECT_EQ(log.text(), expected);
  }
}

TEST(MapText, ThirteenCharactersInSectionTwoFillTwelveCells) {
  std::vector<std::string> rows = split_rows(map_text_from_grid(automap_grid(), 'A').substr(1));
  // Section 2 rows hold cells x = 0, 2, ..., 22, twelve in all, so 'A' to 'L' give codes 1 to 12
  // and the thirteenth letter 'M' (77) is bogus.
  rows[12] = "ABCDEFGHIJKLM";  // the first row of section 2 (y = 1)
  automap_grid grid;
  {
    log_capture log;
    debug_level = 1;  // below level 2 nothing is logged
    parse("A" + rows_joined(rows), grid);
    EXPECT_EQ(log.text(), "");
  }
  for (int i = 0; i < 12; ++i) EXPECT_EQ(grid.at(2 * i, 1).code, 1 + i);
  log_capture log;
  debug_level = 2;
  map_text_result r = parse("A" + rows_joined(rows), grid);
  EXPECT_EQ(r.bogus, (std::vector<map_bogus_char>{{"2", 'M'}}));
  EXPECT_NE(log.text().find("bogus char '77' found in section 2."), std::string::npos);
}

TEST(MapText, ShortAndMissingRowsLeaveCellsAtZero) {
  automap_grid grid;
  // Two short rows of section 1, then the text ends.
  parse("A" + std::string("BD\nD"), grid);
  EXPECT_EQ(grid.at(1, 0).code, 2);
  EXPECT_EQ(grid.at(3, 0).code, 4);
  EXPECT_EQ(grid.at(5, 0).code, 0);
  EXPECT_EQ(grid.at(1, 2).code, 4);
  automap_grid empty;
  // Clearing the three written cells and comparing with an empty grid shows that nothing else was
  // set.
  grid.at(1, 0).code = 0;
  grid.at(3, 0).code = 0;
  grid.at(1, 2).code = 0;
  EXPECT_TRUE(grid == empty);
}

TEST(MapText, DiagonalSectionsShareTheCornerCode) {
  std::vector<std::string> rows = split_rows(map_text_from_grid(automap_grid(), 'A').substr(1));
  // Only the low six bits count here too, so 0x40 | 3 gives 3 and 0x80 | 2 gives 2.
  rows[23][0] = static_cast<char>(0x40 | 3);  // 2a at corner (0, 0)
  rows[35][0] = static_cast<char>(0x80 | 2);  // 2b: only the low six bits count
  automap_grid grid;
  parse("A" + rows_joined(rows), grid);
  // Section 2a gives the low half of the corner code and 2b the half shifted up by 16.
  EXPECT_EQ(grid.at(0, 0).code, 3 | (2 << 16));
}

TEST(MapText, TextEndingOnAFullRowLogsCodeZero) {
  std::string text = map_text_from_grid(sample_grid(), 'A');
  // All cells still arrive, but the missing final line feed is reported as a bogus character of
  // code 0 in section 3, and no flash follows.
  text.pop_back();  // the last room row ends with the text, not a line feed
  log_capture log;
  debug_level = 2;
  automap_grid grid;
  map_text_result r = parse(text, grid);
  EXPECT_TRUE(grid == sample_grid());
  EXPECT_EQ(r.bogus, (std::vector<map_bogus_char>{{"3", 0}}));
  EXPECT_EQ(r.flash_mode, 0);
}

TEST(MapText, EveryCutLengthKeepsWhatArrivedAndNothingElse) {
  const automap_grid full = sample_grid();
  const std::string text = map_text_from_grid(full, 'H', 'B');
  // Every prefix, from empty to whole, must leave each cell as in the full text or at 0; a corner
  // may hold only its 2a half when the cut falls before section 2b.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    automap_grid grid;
    map_text_result r = parse_map_text(text.data(), static_cast<int>(cut), grid);
    for (int y = 0; y < automap::grid_size; ++y)
      for (int x = 0; x < automap::grid_size; ++x) {
        const automap_cell& got = grid.at(x, y);
        const automap_cell& want = full.at(x, y);
        // A cut row may hold part of a room: each value is the full text's or still 0.
        ASSERT_TRUE(got.code == want.code || got.code == 0 || (got.code & 0x3f) == (want.code & 0x3f))
            << "cut " << cut << " cell " << x << "," << y;
        ASSERT_TRUE(got.terrain == want.terrain || got.terrain == 0);
        ASSERT_TRUE(got.seed == want.seed || got.seed == 0);
      }
    // In a cut text the only report allowed is the end-of-text code 0.
    for (const map_bogus_char& b : r.bogus) EXPECT_EQ(b.code, 0) << "cut " << cut;
    // The flash byte is the text's last byte, so only the uncut text has flash mode 2.
    if (cut < text.size()) EXPECT_EQ(r.flash_mode, 0) << "cut " << cut;
    else EXPECT_EQ(r.flash_mode, 2);
  }
}

TEST(MapText, NullEmptyAndHighBytesAreSafe) {
  automap_grid grid;
  grid.at(5, 5).seed = 3;
  // A null pointer with a nonzero length still clears the grid, (5, 5) included, and gives no
  // slide.
  map_text_result r = parse_map_text(nullptr, 10, grid);
  EXPECT_TRUE(grid == automap_grid());
  EXPECT_EQ(r.slide, map_slide::none);
  r = parse_map_text("A", 0, grid);
  EXPECT_EQ(r.slide, map_slide::none);
  // With no line feed, everything after the first byte is one endless section 1 row; 0xff read as
  // unsigned gives 255 - 64 = 191, and the run yields a single bogus report.
  std::string high(1200, static_cast<char>(0xff));
  r = parse(high, grid);
  EXPECT_EQ(grid.at(1, 0).code, 0xff - 64);  // bytes are unsigned
  EXPECT_EQ(r.bogus.size(), 1u);             // one endless row in section 1
}
