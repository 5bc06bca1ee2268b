// Function-key buttons: what each "bfN" tag does, how a label is split over two lines, where the
// buttons go and which colours their pictures take.
#include <gtest/gtest.h>

#include "client/widget_base/widget_look.h"
#include "client/widgets/fkey_buttons/fkey_buttons_model.h"
#include "core/log.h"
#include "tests/support/log_capture.h"

namespace {

// Glyph edges are blended, so a drawn letter may miss its colour by a step.
::testing::AssertionResult near(krel_rgb got, krel_rgb want) {
  auto close = [](int a, int b) { return a - b <= 2 && b - a <= 2; };
  if (close(got.red, want.red) && close(got.green, want.green) && close(got.blue, want.blue))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rgb(" << got.red << "," << got.green << "," << got.blue << ") is not rgb("
                                       << want.red << "," << want.green << "," << want.blue << ")";
}

// The debug log at level 3, so warnings and errors reach the capture.
struct verbose_log : log_capture {
  verbose_log() { debug_level = 3; }
};

TEST(FkeySetup, TagsOfTheEightKeysSetThemAndOthersAreIgnoredOrLogged) {
  struct setup_case {
    const char* tag;
    const char* text;
    fkey_setup::result outcome;
    const char* label;
    bool logged;
  };
  const setup_case cases[] = {
      {"bf1", "look", fkey_setup::result::defined, "look", false},
      {"bf8", "\n\nhelp me\nsecond line", fkey_setup::result::defined, "help me", false},
      {"bf3", "", fkey_setup::result::reset, "", false},
      {"bf3", "\n\n", fkey_setup::result::reset, "", false},
      {"bf9", "anything", fkey_setup::result::ignored, "", false},
      {"bf12", "anything", fkey_setup::result::ignored, "", false},
      {"bf13", "anything", fkey_setup::result::bogus, "", true},
      {"bf0", "anything", fkey_setup::result::bogus, "", true},
  };
  for (const setup_case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " '" + c.text + "'");
    verbose_log log;
    fkey_setup s = parse_fkey_setup(c.tag, c.text);
    EXPECT_EQ(s.outcome, c.outcome);
    EXPECT_EQ(s.label, c.label);
    EXPECT_EQ(log.text().find("Warning in krel_fkey_manager::setup_button(), requested button number") !=
                  std::string::npos,
              c.logged);
  }
  EXPECT_EQ(parse_fkey_setup("bf2", std::string(900, 'x').c_str()).label.size(), 400u);
}

class FkeyLabel : public ::testing::Test {
 protected:
  // Glyphs 6 pixels wide: a 50-pixel button has room for 8 characters on a line.
  std::unique_ptr<krel_prerendered_font> font = make_block_font(6, 8);
};

TEST_F(FkeyLabel, WholeWordsOnLineOneTheRestCutOnLineTwo) {
  struct label_case {
    const char* label;
    const char* line1;
    const char* line2;
  };
  const label_case cases[] = {
      {"look", "look", ""},
      {"open door", "open", "door"},
      {"cast heal on me", "cast", "heal on "},   // up to three trailing blanks go only after the cut
      {"a b c d e", "a b c d", "e"},
      {"extraordinary word", "extraord", "word"},  // the first word alone is too wide: cut
      {"tab\there!!", "tab", "here!!"},
  };
  for (const label_case& c : cases) {
    SCOPED_TRACE(c.label);
    fkey_label_lines lines = split_fkey_label(c.label, 50, *font);
    EXPECT_EQ(lines.line1, c.line1);
    std::string expected2 = c.line2;
    while (!expected2.empty() && expected2.back() == ' ') expected2.pop_back();
    EXPECT_EQ(lines.line2, expected2);
  }
}

TEST_F(FkeyLabel, AFiveWordLabelOnANarrowButtonKeepsItsFirstWordOnLineOne) {
  fkey_label_lines lines = split_fkey_label("attack the nearest hostile creature", 40, *font);
  EXPECT_EQ(lines.line1, "attack");
  EXPECT_EQ(lines.line2, "the ne");  // 38 pixels of room: six glyphs
}

TEST(FkeyPanel, ButtonsAreSquaresOfTheRowHeightLessFive) {
  fkey_rect first = fkey_button_rect(100, 400, 46, 0);
  fkey_rect third = fkey_button_rect(100, 400, 46, 2);
  EXPECT_EQ(first.side, 41);
  EXPECT_EQ(first.x, 103);
  EXPECT_EQ(first.y, 403);
  EXPECT_EQ(third.x, 103 + 2 * 44);
  EXPECT_EQ(fkey_button_rect(0, 0, 3, 0).side, 1);
  EXPECT_EQ(fkey_small_font_points(9), 6);
  EXPECT_EQ(fkey_small_font_points(1), 1);
}

TEST(FkeyPictures, UndefinedButtonsUseTheDisabledFaceAndDefinedOnesShowTheirLabel) {
  auto font = make_block_font(4, 6);
  const krel_button_theme& theme = *find_button_theme(widget_look::default_button_theme);
  krel_bitmap picture(40, 40);
  fkey_label_lines lines{"ab", "cd"};
  draw_fkey_picture(picture, theme, picture_normal, false, 3, lines, *font);
  EXPECT_EQ(picture.rgb_at(30, 30), theme.colour[19]);
  // The caption's first glyph in white at (2, 2); block glyphs leave a clear border pixel.
  EXPECT_TRUE(near(picture.rgb_at(3, 3), krel_rgb(255, 255, 255)));
  // Undefined: no label under the caption.
  EXPECT_EQ(picture.rgb_at(3, 9), theme.colour[19]);
  draw_fkey_picture(picture, theme, picture_normal, true, 3, lines, *font);
  EXPECT_EQ(picture.rgb_at(30, 30), theme.colour[1]);
  EXPECT_TRUE(near(picture.rgb_at(3, 9), theme.colour[2]));
  draw_fkey_picture(picture, theme, picture_on, true, 3, lines, *font);
  EXPECT_EQ(picture.rgb_at(30, 30), theme.colour[12]);
  EXPECT_TRUE(near(picture.rgb_at(3, 9), theme.colour[13]));
}

}  // namespace
