// krel_sky_model: the sky picture of the status bar. The colour follows the in-game time of day,
// the eastern and western ends glow at dawn and dusk, 200 fixed stars fade in at night, the sun
// and the moon cross a panorama twice the bar's width, and the whole is dimmed when overcast or
// seen from indoors and black when the sky cannot be seen. No toolkit: render() is the pixel
// function the window copies to the screen.
#pragma once

#include "client/drawing/krel_bitmap.h"

class krel_random;

struct krel_sky_state {
  int outdoors = 0, sky_visible = 0, overcast = 0, spare_4 = 0, time_of_day_minutes = 0;
  bool operator==(const krel_sky_state&) const = default;
};

struct krel_star {
  double fx = 0, fy = 0;  // fractions of the panorama, [0, 1)
  krel_rgb colour;
};

class krel_sky_model {
 public:
  static constexpr int star_count = 200;

  // Stars drawn from the process-wide generator.
  krel_sky_model();
  // Stars drawn from the given generator (repeatable pictures for tests).
  explicit krel_sky_model(krel_random& random);

  // Stores the state; true when it differs from the last one.
  bool set_sky(const krel_sky_state& state);
  const krel_sky_state& state() const { return state_; }
  bool has_state() const { return has_state_; }
  const char* tooltip() const;

  // The time the picture shows. Small steps forward glide a minute at a time on the animation
  // timer; anything else (the first message, a jump, the clock going back) is shown at once.
  int shown_minute() const { return shown_minute_; }
  // One animation step: true when the shown minute moved.
  bool advance();

  // The picture for the shown minute over the whole bitmap.
  void render(krel_bitmap& bitmap) const;
  // The picture of any state and minute (the pixel function itself).
  void render(krel_bitmap& bitmap, const krel_sky_state& state, int minute) const;

  const krel_star* stars() const { return stars_; }

 private:
  void make_stars(krel_random& random);

  krel_star stars_[star_count];
  krel_sky_state state_;
  bool has_state_ = false;
  int shown_minute_ = 0;
};

// Daylight level g at minute t (0 at night, top in the day, ramps at dawn and dusk).
int sky_daylight(int minute, int top);
