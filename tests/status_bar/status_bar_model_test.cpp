// The status bar: where ping, time, padlock and sky bar go, what is drawn, and the tooltips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "client/widgets/status_bar/status_bar_model.h"
#include "client/widgets/status_bar/status_icons.h"

namespace {

// Checks the status bar model without a display. lay_out places the padlock, ping, time and sky
// bar from the right edge for a width, a height and a font, and layout() reports the result.
// render paints a bitmap from the model's ping, time, icons, the held flag and a flash state.
// tooltip_at and in_lock map a pointer x to text or to the padlock. The set_ functions return true
// only when a stored value changes, which serves as the repaint signal. Pixel checks go through
// near and count_colour, so colours may differ by one step.
const krel_rgb black(0, 0, 0), green(0, 255, 0);

// Text is drawn with glyph coverage, so 255 comes out as 254: compare within a step.
bool near(krel_rgb a, krel_rgb b) {
  return std::abs(a.red - b.red) <= 1 && std::abs(a.green - b.green) <= 1 && std::abs(a.blue - b.blue) <= 1;
}

// Counts matching pixels over every row in the inclusive columns x1..x2. A negative x2 means the
// last column, so the defaults cover the whole bitmap.
int count_colour(const krel_bitmap& b, krel_rgb c, int x1 = 0, int x2 = -1) {
  if (x2 < 0) x2 = b.width() - 1;
  int n = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = x1; x <= x2; ++x) n += near(b.rgb_at(x, y), c);
  return n;
}

// The 7-wide block font makes every text width 7 times its glyph count, which is where the
// expected layout numbers below come from.
class status_bar_fixture : public ::testing::Test {
 protected:
  std::unique_ptr<krel_prerendered_font> font = make_block_font(7, 13);
  krel_status_bar_model model;

  // Lays out before rendering so that the drawn positions match layout(). The height is fixed at
  // 21 and there is no frame flash; held decides whether the padlock is drawn.
  krel_bitmap draw(int width, bool held) {
    model.lay_out(width, 21, *font);
    krel_bitmap b(width, 21);
    model.render(b, *font, held, frame_flash_state::none);
    return b;
  }
};

TEST_F(status_bar_fixture, layout_from_the_right_edge) {
  model.lay_out(600, 21, *font);
  krel_status_bar_layout l = model.layout();
  // Working leftwards from 600: the padlock starts 16 in. The ping field ends 10 before it and is
  // 56 wide (574 - 56 = 518). The time field ends 10 before that and is also 56 wide (508 - 56 =
  // 452). The sky runs from 100 to 10 before the time (442 - 100 = 342). The text is centred: (21
  // - 13) / 2 = 4.
  EXPECT_EQ(l.lock_x, 584);
  EXPECT_EQ(l.ping_end, 574);
  EXPECT_EQ(l.ping_x, 574 - 56) << "\"00000 ms\" is 8 glyphs";
  EXPECT_EQ(l.time_end, 508);
  EXPECT_EQ(l.time_x, 452);
  EXPECT_EQ(l.sky_x, 100);
  EXPECT_EQ(l.sky_width, 342);
  EXPECT_EQ(l.sky_y, 1);
  EXPECT_EQ(l.sky_height, 19);
  EXPECT_EQ(l.text_y, 4);

  // Too narrow: the right-hand items move right until the sky bar is 21 wide.
  model.lay_out(200, 21, *font);
  l = model.layout();
  // At 200 wide the sky keeps 21 pixels from x 100 and ends at 121, so the time starts at 131. The
  // padlock lands at 263, past the 200 edge.
  EXPECT_EQ(l.sky_width, 21);
  EXPECT_EQ(l.time_x, 131);
  EXPECT_EQ(l.lock_x, 184 + 79);

  // A six-digit ping is drawn in full: its field widens.
  model.set_ping(123456);
  model.lay_out(600, 21, *font);
  EXPECT_EQ(model.layout().ping_end - model.layout().ping_x, 63);
}

TEST_F(status_bar_fixture, ping_time_icons_and_padlock) {
  krel_bitmap b = draw(600, false);
  EXPECT_EQ(count_colour(b, green), 0) << "a ping of 0 is not drawn";
  // The first set returns true because the value changed; the identical second call returns false.
  EXPECT_TRUE(model.set_ping(42));
  EXPECT_FALSE(model.set_ping(42));
  b = draw(600, false);
  EXPECT_GT(count_colour(b, green, model.layout().ping_x, model.layout().ping_end), 0);

  EXPECT_TRUE(model.set_time("10:15 am"));
  EXPECT_FALSE(model.set_time("10:15 am"));
  b = draw(600, false);
  const krel_rgb time_colour(192, 192, 192);
  EXPECT_GT(count_colour(b, time_colour, model.layout().time_x, model.layout().time_end), 0);
  // The time shows no pixels between the sky start (100) and time_x, so the text sits against
  // time_end.
  EXPECT_EQ(count_colour(b, time_colour, 100, model.layout().time_x - 1), 0) << "right-aligned in its range";

  // Icons at 2 + 18 i; the padlock only while the scrollback is held.
  const int icons[5] = {1, 0, 0, 1, 0};
  // Icons 0 and 3 are set. Each cell is 16 x 16 at x = 2 + 18 i and y = 2, so icon 3 starts at x
  // 56; a cell matches its picture exactly only when its flag is set.
  EXPECT_TRUE(model.set_icons(icons));
  EXPECT_FALSE(model.set_icons(icons));
  krel_bitmap with_lock = draw(600, true);
  for (int i = 0; i < 5; ++i) {
    krel_bitmap cell(16, 16);
    bool same = true;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) same &= with_lock.rgb_at(2 + 18 * i + x, 2 + y) == status_icon(i).rgb_at(x, y);
    EXPECT_EQ(same, icons[i] != 0) << "icon " << i;
  }
  const krel_bitmap& lock = scroll_lock_icon();
  // One padlock pixel, offset by lock_x and y 2, must match the icon and not be black. After a
  // render with held false, the same area is black.
  EXPECT_EQ(with_lock.rgb_at(model.layout().lock_x + 4, 2 + 10), lock.rgb_at(4, 10));
  EXPECT_NE(lock.rgb_at(4, 10), black);
  b = draw(600, false);
  EXPECT_EQ(b.rgb_at(model.layout().lock_x + 3, 2 + 10), black);

  // reset brings back the empty state: ping 0, no time text and no icons.
  model.reset();
  EXPECT_EQ(model.ping(), 0);
  EXPECT_EQ(model.time_text(), "");
  EXPECT_FALSE(model.icon(0));
}

// At 300 wide the top and bottom rows are white, column 1 is the grey inner left column, and x 298
// is the second of the right edge's white columns.
TEST_F(status_bar_fixture, frame_on_all_four_edges) {
  krel_bitmap b = draw(300, false);
  EXPECT_EQ(b.rgb_at(150, 0), krel_rgb(255, 255, 255));
  EXPECT_EQ(b.rgb_at(150, 20), krel_rgb(255, 255, 255));
  EXPECT_EQ(b.rgb_at(1, 10), krel_rgb(128, 128, 128));
  EXPECT_EQ(b.rgb_at(298, 10), krel_rgb(255, 255, 255));
}

// Only icon 1 is set. Its hit range is 20..37, that is 2 + 18 x 1 plus 18 pixels, covering the
// cell and the gap after it. x 5 falls in icon 0's cell, which is unset, so it has no tip. The
// padlock has a tip only when held is true.
TEST_F(status_bar_fixture, tooltips_by_pointer_x) {
  const int icons[5] = {0, 1, 0, 0, 0};
  model.set_icons(icons);
  model.lay_out(600, 21, *font);
  const krel_status_bar_layout& l = model.layout();
  struct tip {
    int x;
    bool held;
    std::string text;
  };
  const tip tips[] = {
      {5, false, ""},
      {20, false, "You are asleep."},
      {37, false, "You are asleep."},
      {38, false, ""},
      {l.ping_x + 1, false, "This is the round trip server ping time.\nValues above 500 ms indicate network lag."},
      {l.time_x + 1, false, "This is the in-game time of day."},
      {l.lock_x + 2, false, ""},
      {l.lock_x + 2, true, "Scrolling is locked (click to unlock)."},
      {300, true, ""},
  };
  for (const tip& t : tips) EXPECT_EQ(model.tooltip_at(t.x, t.held), t.text) << t.x;
  // in_lock starts exactly at lock_x.
  EXPECT_TRUE(model.in_lock(l.lock_x));
  EXPECT_FALSE(model.in_lock(l.lock_x - 1));
}

// Each icon is 16 wide and has at least one black pixel but fewer than 246, out of 256 for a 16 x
// 16 cell. Each icon also has a non-empty tooltip.
TEST(status_icons, every_icon_has_a_picture_and_a_tooltip) {
  for (int i = 0; i < status_icon_count; ++i) {
    const krel_bitmap& icon = status_icon(i);
    EXPECT_EQ(icon.width(), 16);
    EXPECT_GT(count_colour(icon, black), 0);
    EXPECT_LT(count_colour(icon, black), 256 - 10) << "icon " << i << " draws something";
    EXPECT_STRNE(status_icon_tooltip(i), "");
  }
  EXPECT_STREQ(status_icon_tooltip(0), "You are not wielding anything.");
  EXPECT_STREQ(status_icon_tooltip(4), "Spell 'sickening touch'");
}

}  // namespace
