/*
 * Computes the sky picture from a krel_sky_state and a shown minute. set_sky stores what the
 * server sent and decides whether the shown minute jumps or is left behind for advance() to catch
 * up one minute per timer step. render draws the daylight colour, the dawn and dusk glows, the
 * fading stars, and then the sun and moon. These are placed on a panorama twice the bitmap's width
 * that scrolls once per 1440 minutes. Star colours and positions are drawn once, at construction,
 * from the given generator.
 */
#include "client/widgets/status_bar/sky_model.h"

#include <algorithm>
#include <cstdint>

#include "core/random.h"

namespace {

// Steps forward up to this many minutes glide; a bigger jump (or a step back) is shown at once.
constexpr int glide_limit = 30;

// Keeps the remainder in [0, period) even for negative x: wrap(-5, 100) is 95, where % alone would
// give -5.
int wrap(long long x, int period) {
  long long r = x % period;
  return static_cast<int>(r < 0 ? r + period : r);
}

// Each channel is at least the sky's own channel at level g, so the glow can only brighten the
// sky. q is clamped to 0..255 before use.
krel_rgb glow_colour(int q, int g) {
  q = std::clamp(q, 0, 255);
  return krel_rgb(std::max(q, g / 3), std::max(q / 2, 2 * g / 3), std::max(q / 3, g));
}

}  // namespace

// Linear ramps of 75 minutes. At t = 397 with top 255, the level is 37 * 255 / 75 = 125; from 435
// to 1124 it stays at top.
int sky_daylight(int t, int top) {
  if (t < 360) return 0;
  if (t < 435) return (t - 360) * top / 75;
  if (t < 1125) return top;
  if (t < 1200) return (1200 - t) * top / 75;
  return 0;
}

krel_sky_model::krel_sky_model() { make_stars(process_random()); }

krel_sky_model::krel_sky_model(krel_random& random) { make_stars(random); }

void krel_sky_model::make_stars(krel_random& random) {
  for (krel_star& star : stars_) {
    const int b = 191 + random.range(64);
    int red, green, blue;
    // Three stars in four are bluish, the rest reddish.
    if ((random.next() & 3) != 0) {
      blue = b;
      green = (random.range(b) + 3 * b) / 4;
      red = (random.range(green) + 3 * green) / 4;
    } else {
      red = b;
      const int k = random.range(b);
      green = (3 * k + b) / 4;
      blue = (green + 3 * random.range(green)) / 4;
    }
    star.colour = krel_rgb(red, green, blue);
    star.fx = random.unit();
    star.fy = random.unit();
  }
}

// changed compares every field, spare_4 included. Examples: shown 600 and new 620 gives step 20,
// which glides; new 700 (step 100) or new 590 (step -10) snaps at once, and so does the first
// state.
bool krel_sky_model::set_sky(const krel_sky_state& state) {
  const bool changed = !has_state_ || !(state == state_);
  // Any two minutes a server sends may be far apart: the difference is taken in 64 bits.
  const int64_t step = int64_t(state.time_of_day_minutes) - shown_minute_;
  const bool glide = has_state_ && step > 0 && step <= glide_limit;
  if (!glide) shown_minute_ = state.time_of_day_minutes;
  state_ = state;
  has_state_ = true;
  return changed;
}

bool krel_sky_model::advance() {
  // Returns false once caught up, so the timer stops repainting. While behind, each call moves one
  // minute, so a 20-minute glide takes 20 timer steps.
  if (shown_minute_ == state_.time_of_day_minutes) return false;
  if (shown_minute_ < state_.time_of_day_minutes) ++shown_minute_;
  else shown_minute_ = state_.time_of_day_minutes;
  return true;
}

const char* krel_sky_model::tooltip() const {
  if (!has_state_) return "The current view of the sky is displayed here.";
  if (!state_.sky_visible) return "You can't see the sky from here.";
  if (state_.overcast) return state_.outdoors ? "It is cloudy and overcast." : "You can see the overcast sky from here.";
  return state_.outdoors ? "The sky is clear." : "You can see the clear sky from here.";
}

void krel_sky_model::render(krel_bitmap& bitmap) const { render(bitmap, state_, shown_minute_); }

void krel_sky_model::render(krel_bitmap& b, const krel_sky_state& state, int t) const {
  const int w = b.width(), h = b.height();
  const krel_rgb white(255, 255, 255);
  if (!state.sky_visible) {
    b.Clear(krel_rgb(0, 0, 0));
    b.DrawLine(0, 0, 0, h - 1, krel_rgb(160, 160, 160));
    b.DrawLine(w - 1, 0, w - 1, h - 1, krel_rgb(160, 160, 160));
    return;
  }
  // max(..., 1) keeps wrap from dividing by zero on a zero-width bitmap.
  const int panorama = std::max(2 * w, 1);
  // s is the panorama shift, 2w pixels per 1440 minutes: with w = 144 at t = 720, s = 144.
  const int s = static_cast<int>(2LL * w * t / 1440);
  const bool dim = state.overcast || !state.outdoors;
  const int top = dim ? 208 : 255;
  const int g = sky_daylight(t, top);
  const krel_rgb sky(g / 3, 2 * g / 3, g);
  b.Clear(sky);

  // The dawn glow on the left eighth rises and then falls. q switches to 510 - q where it would
  // reach 256, which is where 510 * (t - 330) reaches 150 * 256 = 38400. At t = 405, 38250 gives q
  // = 255; at t = 406, q = 258 becomes 252.
  if (t >= 330 && t <= 479) {
    int q = 510 * (t - 330) / 150;
    if (510 * (t - 330) >= 38400) q = 510 - q;
    b.DrawXGradientRectangle(0, 0, w / 8, h - 1, glow_colour(q, g), sky);
  }
  // The dusk glow on the right eighth mirrors the dawn one, with 46080 = 180 * 256 as the turning
  // point; q is 255 at t = 1140.
  if (t >= 1050 && t <= 1229) {
    int q = 510 * (1230 - t) / 180;
    if (510 * (1230 - t) >= 46080) q = 510 - q;
    b.DrawXGradientRectangle(w - w / 8, 0, w - 1, h - 1, sky, glow_colour(q, g));
  }

  // Star brightness c is top minus daylight: full at night, zero in full day, and halved when dim.
  // A star never drops below the sky colour, because each channel takes the max with the sky.
  int c = top - g;
  if (dim) c /= 2;
  if (c > 0) {
    for (const krel_star& star : stars_) {
      // Stars live on the whole panorama; those landing at x >= w are on the hidden half. Since y
      // is 2h * fy, only stars with fy below one half ever reach the bar.
      const int x = wrap(s + static_cast<long long>(2.0 * w * star.fx), panorama);
      if (x >= w) continue;
      const int y = static_cast<int>(2.0 * h * star.fy);
      if (y >= h) continue;
      b.SetPixel(x, y,
                 krel_rgb(std::max(star.colour.red * c / top, g / 3), std::max(star.colour.green * c / top, 2 * g / 3),
                          std::max(star.colour.blue * c / top, g)));
    }
  }

  const int cy = h / 2, r = h / 5;
  // The sun's offset (2052) minus the moon's (612) is 1440, so they are w apart, opposite on the
  // panorama. With w = 144 at t = 720, the sun is at wrap(205 + 144, 288) = 61, which is visible,
  // and the moon is at 205, which is hidden.
  const int sun_x = wrap(static_cast<long long>(w) * 2052 / 1440 + s, panorama);
  b.DrawFilledCircle(sun_x, cy, r + 1, dim ? krel_rgb(208, 208, 208) : krel_rgb(255, 255, 0));
  b.DrawFilledCircle(sun_x, cy, r, dim ? krel_rgb(224, 224, 224) : white);
  const int moon_x = wrap(static_cast<long long>(w) * 612 / 1440 + s, panorama);
  b.DrawFilledCircle(moon_x, cy, r + 1, dim ? krel_rgb(128, 128, 128) : krel_rgb(192, 192, 192));
  b.DrawFilledCircle(moon_x, cy, r, dim ? krel_rgb(192, 192, 192) : white);

  // The white edge lines are drawn last so they stay on top of the sun and moon.
  b.DrawLine(0, 0, 0, h - 1, white);
  b.DrawLine(w - 1, 0, w - 1, h - 1, white);
}
