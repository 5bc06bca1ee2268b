#include <gtest/gtest.h>

#include "client/display/ansi_interpreter.h"

namespace {

// Block glyphs 8 x 16 with a one-pixel clear border: the pixel (x + 4, y + 8) of a cell shows the
// character's colour at 255/256 of its strength.
krel_rgb drawn(uint32_t rrggbb) {
  krel_rgb c = krel_rgb::from_hex(rrggbb);
  return krel_rgb(c.red * 255 / 256, c.green * 255 / 256, c.blue * 255 / 256);
}

struct paint_fixture : ::testing::Test {
  std::unique_ptr<krel_prerendered_font> font = make_block_font(8, 16);
  krel_textctrl_model control;
  krel_ansi_interpreter display{control};
  krel_bitmap bitmap{200, 100};

  void SetUp() override {
    control.set_font(font.get());
    control.set_client_size(200, 100);
  }
  // Row 0 is the bottom row: y = H - line_height - inset - 1.
  int row_y(int row) { return 100 - 16 - 2 - 1 - row * 16; }
};

TEST_F(paint_fixture, coloured_line_is_drawn_bottom_anchored_inside_the_frame) {
  const char text[] = "\x1b[1m\x1b[31mRed\x1b[0m\x1b[32mGreen\n";
  display.xdisplay_ansi_text(text, int(sizeof text - 1));
  control.render(bitmap);
  int y = row_y(1) + 8;
  EXPECT_EQ(bitmap.rgb_at(2 + 4, y), drawn(0xff5555));
  EXPECT_EQ(bitmap.rgb_at(2 + 2 * 8 + 4, y), drawn(0xff5555));
  EXPECT_EQ(bitmap.rgb_at(2 + 3 * 8 + 4, y), drawn(0x00aa00));
  EXPECT_EQ(bitmap.rgb_at(2 + 3 * 8, y), krel_rgb(0, 0, 0)) << "glyph border shows the background";
  EXPECT_EQ(bitmap.rgb_at(0, 50), krel_rgb(255, 255, 255)) << "outer frame";
  EXPECT_EQ(bitmap.rgb_at(1, 50), krel_rgb(128, 128, 128)) << "inner frame";
}

TEST_F(paint_fixture, held_view_shows_the_red_frame_and_partial_repaint_erases_old_rows) {
  for (int i = 0; i < 20; ++i) display.write_text("xxxxxxxxxxxxxxxxxxxx\n");
  control.render(bitmap);
  control.scroll_up_lines(2);
  display.write_text("short\n");
  control.render(bitmap);
  EXPECT_EQ(bitmap.rgb_at(0, 50), krel_rgb(255, 0, 0));
  EXPECT_EQ(bitmap.rgb_at(1, 50), krel_rgb(192, 0, 0));
  control.follow_view();
  control.render(bitmap);
  EXPECT_EQ(bitmap.rgb_at(0, 50), krel_rgb(255, 255, 255));
  // The bottom row now holds the empty line after "short": the long row drawn there before is gone.
  EXPECT_EQ(bitmap.rgb_at(2 + 10 * 8 + 4, row_y(0) + 8), krel_rgb(0, 0, 0));
  EXPECT_EQ(bitmap.rgb_at(2 + 4, row_y(1) + 8), drawn(0xa0a0a0));
  EXPECT_EQ(bitmap.rgb_at(2 + 6 * 8 + 4, row_y(1) + 8), krel_rgb(0, 0, 0));
}

TEST_F(paint_fixture, scroll_bar_width_is_kept_free) {
  control.set_scroll_bar_width(40);
  control.set_client_size(200, 100);
  display.write_text(std::string(40, 'w').c_str());
  control.render(bitmap);
  EXPECT_EQ(control.line_text(0).size(), 19u) << "(200 - 40 - 4) / 8 characters fit";
  EXPECT_EQ(bitmap.rgb_at(170, row_y(1) + 8), krel_rgb(0, 0, 0));
}

}  // namespace
