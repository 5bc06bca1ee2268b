/*
 * Tests the per-look button theme: choosing one by index, logging and refusing an index with no
 * theme, and a 0 return when the theme is already current. They also cover how draw_button_picture
 * fills a 40x16 bitmap from the theme's colour slots for each picture state, and how it cuts and
 * centres a label.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "client/widget_base/button_themes.h"
#include "client/widget_base/widget_look.h"
#include "core/log.h"

namespace {

TEST(button_themes, selection_and_change) {
  widget_look look;
  EXPECT_STREQ(look.button_theme().name, "grey");

  char path[] = "/tmp/theme_log_XXXXXX";
  // mkstemp creates the file under a unique name; its descriptor is closed at once, because
  // open_logfile writes to the path.
  close(mkstemp(path));
  open_logfile(path);
  // Index 3 has no theme, so nothing changes and the refusal goes to the log file.
  EXPECT_EQ(look.set_button_theme(3), 0) << "grey was already current";
  close_logfile();
  std::stringstream log;
  log << std::ifstream(path).rdbuf();
  std::remove(path);
  EXPECT_NE(log.str().find("Error in set_button_theme_color() - null theme for index 3.\n"), std::string::npos);
  EXPECT_STREQ(look.button_theme().name, "grey");

  EXPECT_EQ(look.set_button_theme(40), 1);
  EXPECT_STREQ(look.button_theme().name, "brown");
  EXPECT_EQ(look.button_theme().colour[20], krel_rgb::from_hex(0x606060));
  // Choosing the theme that is already current returns 0, as with grey above.
  EXPECT_EQ(look.set_button_theme(40), 0);
  // Each look has its own theme.
  EXPECT_STREQ(widget_look().button_theme().name, "grey");
}

TEST(button_themes, pictures_use_the_theme_slots_and_cut_the_label) {
  const krel_button_theme& blue = *find_button_theme(1);
  auto font = make_block_font(6, 10);
  krel_bitmap picture(40, 16);
  struct picture_case {
    krel_button_picture picture;
    bool lit, toggle;
    int face_slot;
    bool raised;
  };
  // Each case names the colour slot that fills the face. raised tells which edge colour to expect
  // at x = 38: half the face colour for raised pictures, or a lightened one for pressed pictures.
  // For a face red of 100, that is min((300 + 96) / 2, 255) = 198.
  const picture_case cases[] = {
      {picture_normal, true, false, 1, true},        {picture_normal, false, false, 6, true},
      {picture_normal_hover, true, false, 4, true},  {picture_on, false, false, 12, false},
      {picture_on, false, true, 14, false},          {picture_on_hover, false, true, 17, false},
      {picture_disabled, true, false, 19, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.picture) * 10 + c.toggle);
    draw_button_picture(picture, blue, c.picture, c.lit, c.toggle, "", *font);
    krel_rgb face = blue.colour[c.face_slot];
    EXPECT_EQ(picture.rgb_at(20, 8), face);
    krel_rgb dark(face.red / 2, face.green / 2, face.blue / 2);
    EXPECT_EQ(picture.rgb_at(38, 8), c.raised ? dark : krel_rgb(std::min((3 * face.red + 96) / 2, 255),
                                                                 std::min((3 * face.green + 96) / 2, 255),
                                                                 std::min((3 * face.blue + 96) / 2, 255)));
  }
  // 40 - 2 pixels hold six 6-pixel letters: "abcdefgh" is cut to "abcdef", centred.
  draw_button_picture(picture, blue, picture_normal, true, false, "abcdefgh", *font);
  // Columns 0, 1, 38 and 39 are left out of the count, so the edge pixels at 38 and 39 do not
  // count as text.
  int text_pixels = 0, leftmost = 40, rightmost = 0;
  for (int x = 0; x < 40; ++x)
    if (picture.rgb_at(x, 8) != blue.colour[1] && x > 1 && x < 38) {
      ++text_pixels;
      leftmost = std::min(leftmost, x);
      rightmost = std::max(rightmost, x);
    }
  // Six letters take 36 of the 38 inner pixels, leaving one spare pixel on each side, so the first
  // differing column is 3 and the last is 36. The count of 24 is four differing pixels per letter
  // on row 8 with this block font.
  EXPECT_EQ(leftmost, 2 + 1);
  EXPECT_EQ(rightmost, 2 + 36 - 2);
  EXPECT_EQ(text_pixels, 6 * 4);
}

}  // namespace
