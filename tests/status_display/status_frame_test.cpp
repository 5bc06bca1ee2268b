// The frame of the status widgets and its flash on the animation timers.
#include <gtest/gtest.h>

#include <vector>

#include "client/widget_base/status_frame.h"
#include "core/timers.h"

namespace {

// Checks draw_status_frame, which paints the frame edges selected by a mask (15 gives all four, 0
// none) in colours set by a flash state. It also checks krel_frame_flash, which steps through
// flash states on the timers that timers_run advances and calls its callback at each step.
const krel_rgb black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128);

TEST(status_frame, edges_as_named_and_flash_colours) {
  krel_bitmap b(20, 10);
  b.Clear(black);
  // With mask 15 and no flash: the left edge is a white outer column then a grey one, the right
  // edge is two white columns, and the top and bottom rows are white. The inside stays black.
  draw_status_frame(b, 15, frame_flash_state::none);
  EXPECT_EQ(b.rgb_at(0, 5), white) << "left edge: outer column white";
  EXPECT_EQ(b.rgb_at(1, 5), grey) << "left edge: inner column grey";
  EXPECT_EQ(b.rgb_at(19, 5), white);
  EXPECT_EQ(b.rgb_at(18, 5), white) << "right edge is two columns";
  EXPECT_EQ(b.rgb_at(10, 0), white);
  EXPECT_EQ(b.rgb_at(10, 9), white);
  EXPECT_EQ(b.rgb_at(10, 5), black);

  b.Clear(black);
  draw_status_frame(b, 0, frame_flash_state::none);
  EXPECT_EQ(b.rgb_at(10, 0), black) << "no edges, no flash: no frame";
  // With mask 0 a white flash still paints the top row, but the left edge stays black.
  draw_status_frame(b, 0, frame_flash_state::white);
  EXPECT_EQ(b.rgb_at(10, 0), white) << "a flash draws the top edge whatever the edges say";
  EXPECT_EQ(b.rgb_at(0, 5), black);

  b.Clear(white);
  // On a white background a black flash turns the grey inner column and the bottom row black.
  draw_status_frame(b, 15, frame_flash_state::black);
  EXPECT_EQ(b.rgb_at(1, 5), black) << "during a black flash every named edge is black";
  EXPECT_EQ(b.rgb_at(10, 9), black);
}

TEST(status_frame, flash_blinks_twenty_times_then_stops) {
  std::vector<frame_flash_state> seen;
  krel_frame_flash* flash_ptr = nullptr;
  // The callback reads the state through flash_ptr, because the object does not exist yet while
  // its own constructor argument is being built.
  krel_frame_flash flash([&] { seen.push_back(flash_ptr->state()); });
  flash_ptr = &flash;
  flash.start();
  // 300 runs of 20 ms. The callback fires 20 times: white and black alternate from the first
  // firing, and the last firing reports none.
  for (int tick = 0; tick < 300; ++tick) timers_run(20);
  ASSERT_EQ(seen.size(), 20u);
  for (size_t i = 0; i + 1 < seen.size(); ++i)
    EXPECT_EQ(seen[i], i % 2 == 0 ? frame_flash_state::white : frame_flash_state::black) << "firing " << i;
  EXPECT_EQ(seen.back(), frame_flash_state::none);
  // Starting again while one runs restarts it rather than stacking two timers.
  seen.clear();
  // A second start one tick after the first gives 21 firings in all, and the state ends at none.
  flash.start();
  timers_run(20);
  flash.start();
  for (int tick = 0; tick < 300; ++tick) timers_run(20);
  EXPECT_EQ(seen.size(), 21u);
  EXPECT_EQ(flash.state(), frame_flash_state::none);
}

}  // namespace
