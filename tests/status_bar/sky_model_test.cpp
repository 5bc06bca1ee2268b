// The sky bar's pixel function: a table of times and states against the colours expected at
// chosen points, the stars, the tooltips and the glide of the shown time.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "client/widgets/status_bar/sky_model.h"
#include "core/random.h"

namespace {

// Checks the sky bar's pixel function in a W x H bitmap against fixed colours at chosen points,
// then the star field's colours and placement, the tooltip for each state, and how the shown
// minute follows set_sky. Seeded krel_random sources make the stars the same on every run, and
// background_at works out where each star lands for a minute so a point under a star is read from
// its neighbour instead. render takes a state and a minute separately; the tests pass the state's
// own minute. The last test has no expectations and relies on render staying inside the bitmap.
constexpr int W = 400, H = 19;
const krel_rgb black(0, 0, 0), white(255, 255, 255);

krel_sky_state sky(int outdoors, int visible, int overcast, int minute) {
  krel_sky_state s;
  s.outdoors = outdoors;
  s.sky_visible = visible;
  s.overcast = overcast;
  s.time_of_day_minutes = minute;
  return s;
}

// The pixel at (x, y) unless a star sits there; stars are single pixels, so a neighbour is used.
krel_rgb background_at(const krel_sky_model& model, const krel_bitmap& b, int x, int y, int minute) {
  // Stars lie on a panorama 2W wide and 2H tall that scrolls by s pixels with the minute: at
  // minute 720 s = 800 x 720 / 1440 = 400, and at minute 400 it is 222 by integer division. At
  // noon a star at fx 0.25 sits at (400 + 200) % 800 = 600, off the bar.
  const int s = 2 * W * minute / 1440;
  for (int i = 0; i < krel_sky_model::star_count; ++i) {
    const krel_star& star = model.stars()[i];
    int sx = (s + int(2.0 * W * star.fx)) % (2 * W);
    // The pixel one to the right is read instead, and the recursion moves on again if a star sits
    // there too.
    if (sx == x && int(2.0 * H * star.fy) == y) return background_at(model, b, x + 1, y, minute);
  }
  return b.rgb_at(x, y);
}

struct sky_point {
  const char* label;
  krel_sky_state state;
  int x, y;
  krel_rgb expected;
};

TEST(sky_model, pixel_table) {
  krel_random random(7);
  krel_sky_model model(random);
  // W * 425 / 1000 = 170, and the midnight moon's x, W * 612 / 1440, is also 170, so both rims are
  // checked at 170 + H / 5 + 1 = 174.
  const int sun_x = W * 425 / 1000;  // minute 720: the sun at 0.425 W
  // For the dusk point, 50 x 255 / 75 = 170, so the expected colour is (56, 113, 170).
  const sky_point points[] = {
      {"midnight: black sky", sky(1, 1, 0, 0), 300, 15, black},
      {"midnight: the moon at 0.425 W", sky(1, 1, 0, 0), W * 612 / 1440, H / 2, white},
      {"midnight: moon rim", sky(1, 1, 0, 0), W * 612 / 1440 + H / 5 + 1, H / 2, krel_rgb(192, 192, 192)},
      {"noon: clear blue", sky(1, 1, 0, 720), 300, 15, krel_rgb(85, 170, 255)},
      {"noon: the sun", sky(1, 1, 0, 720), sun_x, H / 2, white},
      {"noon: sun rim", sky(1, 1, 0, 720), sun_x + H / 5 + 1, H / 2, krel_rgb(255, 255, 0)},
      {"noon overcast: dimmed sky", sky(1, 1, 1, 720), 300, 15, krel_rgb(69, 138, 208)},
      {"noon overcast: grey sun", sky(1, 1, 1, 720), sun_x, H / 2, krel_rgb(224, 224, 224)},
      {"noon overcast: grey rim", sky(1, 1, 1, 720), sun_x + H / 5 + 1, H / 2, krel_rgb(208, 208, 208)},
      {"noon indoors: dimmed as overcast", sky(0, 1, 0, 720), 300, 15, krel_rgb(69, 138, 208)},
      {"dusk ramp", sky(1, 1, 0, 1150), 200, 15, krel_rgb(50 * 255 / 75 / 3, 2 * (50 * 255 / 75) / 3, 50 * 255 / 75)},
      {"no sky: black", sky(1, 0, 0, 720), 200, 10, black},
      {"no sky: grey left edge", sky(1, 0, 0, 720), 0, 10, krel_rgb(160, 160, 160)},
      {"no sky: grey right edge", sky(1, 0, 0, 720), W - 1, 10, krel_rgb(160, 160, 160)},
      {"white left edge", sky(1, 1, 0, 720), 0, 3, white},
      {"white right edge", sky(1, 1, 0, 0), W - 1, 3, white},
  };
  // One model and bitmap are reused, rendered again for each point before its pixel is read.
  krel_bitmap b(W, H);
  for (const sky_point& p : points) {
    model.render(b, p.state, p.state.time_of_day_minutes);
    EXPECT_EQ(background_at(model, b, p.x, p.y, p.state.time_of_day_minutes), p.expected) << p.label;
  }
}

TEST(sky_model, dawn_glows_at_the_east_end) {
  krel_random random(7);
  krel_sky_model model(random);
  krel_bitmap b(W, H);
  model.render(b, sky(1, 1, 0, 400), 400);
  // g = 40 x 255 / 75 = 136, sky (45, 90, 136); q = 510 x 70 / 150 = 238: glow (238, 119, 136).
  const krel_rgb sky_colour(45, 90, 136);
  EXPECT_EQ(background_at(model, b, 300, 15, 400), sky_colour);
  const krel_rgb left = background_at(model, b, 1, 15, 400);
  EXPECT_GT(left.red, 220);
  EXPECT_GT(left.green, 100);
  EXPECT_EQ(background_at(model, b, W / 8 + 1, 15, 400), sky_colour) << "the glow ends at W / 8";
  // At noon nothing glows.
  model.render(b, sky(1, 1, 0, 720), 720);
  EXPECT_EQ(background_at(model, b, 1, 15, 720), krel_rgb(85, 170, 255));
  // Dusk glows at the west end.
  model.render(b, sky(1, 1, 0, 1180), 1180);
  EXPECT_GT(background_at(model, b, W - 2, 15, 1180).red, background_at(model, b, W / 2, 15, 1180).red + 50);
}

TEST(sky_model, stars_fade_with_daylight) {
  krel_random random(11);
  krel_sky_model model(random);
  krel_bitmap b(W, H);
  int bluish = 0;
  // Counts the stars whose blue channel is their brightest; the bounds 120 and 185 allow for
  // random spread around a three-in-four share.
  for (int i = 0; i < krel_sky_model::star_count; ++i) {
    const krel_star& star = model.stars()[i];
    const int brightest = std::max({star.colour.red, star.colour.green, star.colour.blue});
    EXPECT_GE(brightest, 192);
    EXPECT_LE(brightest, 255);
    EXPECT_GE(star.fx, 0.0);
    EXPECT_LT(star.fx, 1.0);
    bluish += star.colour.blue == brightest;
  }
  EXPECT_GT(bluish, 120) << "about three in four are bluish";
  EXPECT_LT(bluish, 185);

  // Midnight, clear: every star in the upper half of the panorama shows at full brightness.
  model.render(b, sky(1, 1, 0, 0), 0);
  int shown = 0;
  // Maps each panorama pixel to the last star index on it, so where stars share a pixel only that
  // star is checked. At minute 0 the scroll offset is 0, so a star's bar x is int(2W fx) directly.
  std::map<std::pair<int, int>, int> last_star_at;
  for (int i = 0; i < krel_sky_model::star_count; ++i)
    last_star_at[{int(2.0 * W * model.stars()[i].fx), int(2.0 * H * model.stars()[i].fy)}] = i;
  for (int i = 0; i < krel_sky_model::star_count; ++i) {
    const krel_star& star = model.stars()[i];
    const int x = int(2.0 * W * star.fx), y = int(2.0 * H * star.fy);
    if (last_star_at[{x, y}] != i) continue;  // a later star on the same pixel
    // Skips stars off the bar, in the two edge columns, which carry the frame colour, or in the
    // panorama's lower half (y >= H).
    if (x >= W - 1 || x == 0 || y >= H) continue;
    // With H / 5 + 2 = 5, columns 165 to 175 around the moon at 170 are left out.
    if (std::abs(x - W * 612 / 1440) <= H / 5 + 2) continue;  // behind the moon
    EXPECT_EQ(b.rgb_at(x, y), star.colour) << "star " << i;
    ++shown;
  }
  EXPECT_GT(shown, 20);
  // Noon: no star is brighter than the sky.
  model.render(b, sky(1, 1, 0, 720), 720);
  int sky_pixels = 0;
  for (int x = 1; x < W - 1; ++x) {
    if (std::abs(x - W * 425 / 1000) <= H / 5 + 2) continue;
    for (int y = 0; y < H; ++y) sky_pixels += b.rgb_at(x, y) == krel_rgb(85, 170, 255);
  }
  // Columns 1 to 398 are 398, less the 11 around the sun at 170, so 387 x 19 = 7353 pixels must
  // all be the clear noon blue, with no star showing.
  EXPECT_EQ(sky_pixels, (W - 2 - (2 * (H / 5 + 2) + 1)) * H);
}

TEST(sky_model, tooltips_follow_the_state) {
  // Built without a random source; the default tooltip holds until the first set_sky.
  krel_sky_model model;
  EXPECT_STREQ(model.tooltip(), "The current view of the sky is displayed here.");
  struct tip {
    krel_sky_state state;
    const char* text;
  };
  const tip tips[] = {{sky(1, 0, 0, 0), "You can't see the sky from here."},
                      {sky(1, 1, 1, 0), "It is cloudy and overcast."},
                      {sky(0, 1, 1, 0), "You can see the overcast sky from here."},
                      {sky(1, 1, 0, 0), "The sky is clear."},
                      {sky(0, 1, 0, 0), "You can see the clear sky from here."}};
  for (const tip& t : tips) {
    model.set_sky(t.state);
    EXPECT_STREQ(model.tooltip(), t.text);
  }
}

TEST(sky_model, small_steps_glide_and_jumps_snap) {
  krel_sky_model model;
  // set_sky returns true when the state changes and false for a repeat of the same state.
  EXPECT_TRUE(model.set_sky(sky(1, 1, 0, 100)));
  EXPECT_EQ(model.shown_minute(), 100) << "the first message is shown at once";
  EXPECT_FALSE(model.set_sky(sky(1, 1, 0, 100)));
  EXPECT_TRUE(model.set_sky(sky(1, 1, 0, 104)));
  EXPECT_EQ(model.shown_minute(), 100);
  int steps = 0;
  while (model.advance()) ++steps;
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(model.shown_minute(), 104);
  model.set_sky(sky(1, 1, 0, 900));
  EXPECT_EQ(model.shown_minute(), 900) << "a jump is shown at once";
  // Going from 900 back to 2 crosses midnight and is also shown at once rather than glided
  // through.
  model.set_sky(sky(1, 1, 0, 2));
  EXPECT_EQ(model.shown_minute(), 2) << "midnight wraps at once";
  EXPECT_FALSE(model.advance());
}

TEST(sky_model, any_size_and_minute_stays_inside_the_bitmap) {
  krel_sky_model model;
  // Sizes down to one pixel, and minutes far outside 0 to 1439, some of them negative.
  for (int w : {1, 2, 7, 50})
    for (int h : {1, 3, 19})
      for (int minute : {-5000, -1, 0, 359, 400, 720, 1100, 1439, 1440, 99999}) {
        krel_bitmap b(w, h);
        model.render(b, sky(1, 1, minute % 2, minute), minute);
      }
}

}  // namespace
