#include <gtest/gtest.h>

#include <set>

#include "client/drawing/window_background.h"

namespace {

// The colours a bitmap uses, as packed RGB.
std::set<uint32_t> colours_of(const krel_bitmap& b) {
  std::set<uint32_t> seen;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) seen.insert(b.pixel(x, y) & 0xffffffu);
  return seen;
}

TEST(window_background, every_style_draws_only_its_theme_colours) {
  const uint32_t black = 0, a = 0x500000, b = 0x380000, c = 0x200000;  // theme "red" (2)
  struct row {
    int setting;
    std::set<uint32_t> allowed;
    std::set<uint32_t> required;
  };
  const row rows[] = {
      {0, {black}, {black}},              // None
      {1, {c}, {c}},                      // Solid
      {2, {black, b}, {black, b}},        // Maze1
      {3, {black, a, b}, {black, a, b}},  // Maze2
      {5, {black, a, b}, {black, a, b}},  // Maze3
      {4, {black, a, b, c}, {black, a, c}},  // Bubbles: the last pass's rings and older ones show
      {9, {black}, {black}},              // unknown style: black
  };
  for (const row& r : rows) {
    krel_window_background bg;
    ASSERT_EQ(bg.redraw(300, 200, r.setting, 2), krel_window_background::outcome::drawn);
    std::set<uint32_t> seen = colours_of(*bg.bitmap());
    for (uint32_t colour : seen) EXPECT_TRUE(r.allowed.count(colour)) << "setting " << r.setting << " colour " << std::hex << colour;
    for (uint32_t colour : r.required) EXPECT_TRUE(seen.count(colour)) << "setting " << r.setting << " lacks " << std::hex << colour;
  }
}

TEST(window_background, grows_in_steps_of_256_never_shrinks_and_redraws_only_when_needed) {
  using o = krel_window_background::outcome;
  krel_window_background bg;
  EXPECT_EQ(bg.redraw(984, 728, 3, 2), o::drawn);
  EXPECT_EQ(bg.bitmap()->width(), 1024);
  EXPECT_EQ(bg.bitmap()->height(), 768);
  uint32_t before = bg.bitmap()->pixel(10, 10);
  // A few pixels larger within the rounded size: nothing is drawn again.
  EXPECT_EQ(bg.redraw(990, 740, 3, 2), o::kept);
  // Smaller: the bitmap stays as large as it was.
  EXPECT_EQ(bg.redraw(400, 300, 3, 2), o::kept);
  EXPECT_EQ(bg.bitmap()->width(), 1024);
  // Exactly the bitmap's size: no change.
  EXPECT_EQ(bg.redraw(1024, 768, 3, 2), o::unchanged);
  // Outgrowing one side grows that side from the larger extent.
  EXPECT_EQ(bg.redraw(1030, 500, 3, 2), o::drawn);
  EXPECT_EQ(bg.bitmap()->width(), 1280);
  EXPECT_EQ(bg.bitmap()->height(), 1024);  // max(500, 768) rounded, plus 256
  EXPECT_EQ(bg.bitmap()->pixel(10, 10), before);  // the same picture for the same style
  // A theme or style change always draws again, at the same size.
  EXPECT_EQ(bg.redraw(1030, 500, 3, 60), o::drawn);
  EXPECT_EQ(bg.theme(), 60);
  EXPECT_EQ(bg.redraw(1030, 500, 1, 60), o::drawn);
  EXPECT_EQ(bg.bitmap()->pixel(10, 10) & 0xffffffu, 0x002000u);  // solid C of "green"
  EXPECT_EQ(bg.bitmap()->width(), 1280);
}

}  // namespace
