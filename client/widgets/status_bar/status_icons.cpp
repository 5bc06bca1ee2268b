/*
 * Draws the five status icons and the scroll-lock padlock once, on first use, into square bitmaps
 * of status_icon_size on black, and hands them out by index. The drawing order in icon_set and the
 * tooltip texts share one index order: not wielding, asleep, then the three spells.
 */
#include "client/widgets/status_bar/status_icons.h"

namespace {

const krel_rgb black(0, 0, 0);

// A sword with a red bar across it: nothing in hand.
void draw_not_wielding(krel_bitmap& b) {
  const krel_rgb blade(200, 200, 216), hilt(160, 112, 48);
  b.DrawLine(3, 12, 12, 3, blade);
  b.DrawLine(4, 12, 12, 4, blade);
  b.DrawLine(2, 10, 5, 13, hilt);
  b.DrawLine(1, 14, 3, 12, hilt);
  const krel_rgb red(255, 32, 32);
  b.DrawLine(1, 1, 14, 14, red);
  b.DrawLine(2, 1, 14, 13, red);
}

// Two letters Z and a crescent moon.
void draw_asleep(krel_bitmap& b) {
  const krel_rgb blue(128, 160, 255);
  // The crescent is a pale yellow disc partly covered by a black disc moved 2 right and 1 up.
  b.DrawFilledCircle(5, 5, 4, krel_rgb(255, 255, 160));
  b.DrawFilledCircle(7, 4, 4, black);
  auto z = [&](int x, int y, int s) {
    b.DrawLine(x, y, x + s, y, blue);
    b.DrawLine(x + s, y, x, y + s, blue);
    b.DrawLine(x, y + s, x + s, y + s, blue);
  };
  z(9, 2, 4);
  z(6, 10, 4);
}

// A flame.
void draw_burning_hands(krel_bitmap& b) {
  const krel_point outer[] = {{8, 1}, {12, 6}, {13, 10}, {11, 14}, {5, 14}, {3, 10}, {4, 6}, {6, 8}};
  b.DrawPolygon(8, outer, 0, 0, krel_rgb(255, 96, 0), krel_rgb(224, 64, 0));
  const krel_point inner[] = {{8, 6}, {10, 10}, {10, 13}, {6, 13}, {6, 10}};
  b.DrawPolygon(5, inner, 0, 0, krel_rgb(255, 224, 64), krel_rgb(255, 255, 128));
}

// A lightning bolt.
void draw_shocking_grasp(krel_bitmap& b) {
  const krel_point bolt[] = {{10, 0}, {4, 8}, {8, 8}, {5, 15}, {12, 6}, {8, 6}, {11, 0}};
  b.DrawPolygon(7, bolt, 0, 0, krel_rgb(255, 255, 255), krel_rgb(96, 192, 255));
}

// A green drop with a dark eye: sickness.
void draw_sickening_touch(krel_bitmap& b) {
  const krel_point drop[] = {{8, 1}, {12, 8}, {12, 11}, {10, 14}, {6, 14}, {4, 11}, {4, 8}};
  b.DrawPolygon(7, drop, 0, 0, krel_rgb(64, 160, 32), krel_rgb(96, 208, 48));
  b.DrawFilledRectangle(6, 9, 7, 10, krel_rgb(16, 48, 0));
  b.DrawFilledRectangle(9, 9, 10, 10, krel_rgb(16, 48, 0));
}

// A padlock.
void draw_lock(krel_bitmap& b) {
  const krel_rgb metal(200, 200, 200), body(255, 192, 0);
  b.DrawLine(4, 7, 4, 3, metal);
  b.DrawLine(11, 7, 11, 3, metal);
  b.DrawLine(5, 2, 10, 2, metal);
  b.DrawLine(5, 1, 10, 1, metal);
  b.DrawFilledRectangle(2, 7, 13, 14, body);
  b.DrawFilledRectangle(7, 9, 8, 12, black);
}

struct icon_set {
  krel_bitmap icons[status_icon_count];
  krel_bitmap lock;
  icon_set() {
    // This table's order decides which index each picture gets and must match the tooltip texts
    // below.
    void (*draw[status_icon_count])(krel_bitmap&) = {draw_not_wielding, draw_asleep, draw_burning_hands,
                                                     draw_shocking_grasp, draw_sickening_touch};
    for (int i = 0; i < status_icon_count; ++i) {
      icons[i].resize(status_icon_size, status_icon_size);
      icons[i].Clear(black);
      draw[i](icons[i]);
    }
    lock.resize(status_icon_size, status_icon_size);
    lock.Clear(black);
    draw_lock(lock);
  }
};

const icon_set& icons() {
  // A function-local static, so the bitmaps are built on the first call and shared afterwards; C++
  // makes that first initialisation happen once.
  static const icon_set set;
  return set;
}

}  // namespace

const krel_bitmap& status_icon(int index) { return icons().icons[index]; }
const krel_bitmap& scroll_lock_icon() { return icons().lock; }

const char* status_icon_tooltip(int index) {
  static const char* const texts[status_icon_count] = {"You are not wielding anything.", "You are asleep.",
                                                       "Spell 'burning hands'", "Spell 'shocking grasp'",
                                                       "Spell 'sickening touch'"};
  // An out-of-range index gets "" instead of a text.
  return (index >= 0 && index < status_icon_count) ? texts[index] : "";
}
