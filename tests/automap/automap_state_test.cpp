#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "client/widgets/automap/automap_keys.h"
#include "client/widgets/automap/automap_state.h"
#include "client/widgets/automap/terrain_table.h"
#include "core/log.h"
#include "tests/automap/map_text_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// A logged-in map at zoom 9 whose speed jitter is always r (1..3), counting the bump sounds.
struct map_fixture : ::testing::Test {
  automap_state map{9};
  bool logged_in = true;
  int r = 1;
  int bumps = 0;
  map_fixture() {
    map.logged_in = [this] { return logged_in; };
    map.random_1_to_3 = [this] { return r; };
    map.wall_bump_sound = [this] { ++bumps; };
  }
  void send(char slide, char flash = 0) {
    std::string text = map_text_from_grid(sample_grid(), slide, flash);
    map.queue_socket_data(text.data(), static_cast<int>(text.size()));
  }
  // Steps until the animation stops; returns the number of ticks (at most limit).
  int run(int limit = 1000) {
    int ticks = 0;
    while (map.animation_running() && ticks < limit) {
      map.animation_step();
      ++ticks;
    }
    return ticks;
  }
};

}  // namespace

TEST_F(map_fixture, ZoomRulesAndSizes) {
  EXPECT_EQ(map.view_size(), 9 * 18 + 3);
  EXPECT_EQ(map.map_bitmap().width(), 9 * 23 + 1);
  struct zoom_case {
    const char* what;
    int start;
    int op;  // -1 out, +1 in, else set to op
    int expected;
  };
  for (zoom_case c : {zoom_case{"out from 5 stays 5", 5, -1, 5}, {"out from 9", 9, -1, 7}, {"in", 9, +1, 11},
                      {"set 8 gives 9", 9, 8, 9}, {"set 12 gives 13", 9, 12, 13}, {"set 2 gives 5", 9, 2, 5}}) {
    SCOPED_TRACE(c.what);
    map.set_zoom(c.start);
    if (c.op == -1) map.zoom_out();
    else if (c.op == 1) map.zoom_in();
    else map.set_zoom(c.op);
    EXPECT_EQ(map.zoom(), c.expected);
    EXPECT_EQ(map.map_bitmap().width(), c.expected * 23 + 1);
    EXPECT_EQ(map.map_bitmap().height(), c.expected * 23 + 1);
  }
  // Construction raises a small setting to 5 but does not make it odd.
  EXPECT_EQ(automap_state(2).zoom(), 5);
  EXPECT_EQ(automap_state(8).zoom(), 8);
}

// Every way a zoom reaches the map (the setting at creation, a setting applied from a file or a
// server's character switch, the size menu entries, Control ] held down) stays within the bitmap
// budget, and the character file's own ceiling is the same number.
TEST_F(map_fixture, ZoomIsCappedSoTheMapBitmapStaysWithinItsBudget) {
  EXPECT_EQ(automap::max_zoom, 89);
  EXPECT_EQ(automap::bitmap_size_for_zoom(automap::max_zoom), 2048);
  EXPECT_LE(automap::bitmap_bytes_for_zoom(automap::max_zoom), automap::max_bitmap_bytes);
  EXPECT_GT(automap::bitmap_bytes_for_zoom(automap::max_zoom + 2), automap::max_bitmap_bytes);
  for (const auto& key : automap_config_keys()) {
    if (key.element == map_zoom_element) {
      EXPECT_EQ(key.high, automap::max_zoom);
    }
  }

  struct cap_case {
    const char* what;
    int start;
    int op;  // +1 in, -1 out, else set to op
    int expected;
  };
  const cap_case cases[] = {
      {"set to the old ceiling 400", 9, 400, 89},
      {"set to 88 rounds up to 89", 9, 88, 89},
      {"set to 90", 9, 90, 89},
      {"set to INT_MAX", 9, INT_MAX, 89},
      {"set to INT_MIN", 9, INT_MIN, 5},
      {"in from 87", 87, +1, 89},
      {"in from the ceiling", 89, +1, 89},
      {"out from the ceiling", 89, -1, 87},
  };
  for (const cap_case& c : cases) {
    SCOPED_TRACE(c.what);
    map.set_zoom(c.start);
    if (c.op == 1) map.zoom_in();
    else if (c.op == -1) map.zoom_out();
    else map.set_zoom(c.op);
    EXPECT_EQ(map.zoom(), c.expected);
    EXPECT_EQ(map.map_bitmap().width(), map.bitmap_size());
    EXPECT_LE(int64_t(map.map_bitmap().width()) * map.map_bitmap().height() * 4, automap::max_bitmap_bytes);
  }

  map.set_zoom(9);
  for (int i = 0; i < 300; ++i) map.zoom_in();  // a key held for a while
  EXPECT_EQ(map.zoom(), automap::max_zoom);
  EXPECT_EQ(map.map_bitmap().width(), 2048);

  for (int setting : {90, 400, 100000, INT_MAX}) {
    automap_state created(setting);
    EXPECT_EQ(created.zoom(), automap::max_zoom) << setting;
    EXPECT_EQ(created.map_bitmap().width(), 2048) << setting;
  }
}

TEST_F(map_fixture, AMapSlidesInAndSettles) {
  send('A');
  EXPECT_TRUE(map.has_map());
  EXPECT_TRUE(map.animation_running());
  EXPECT_EQ(map.offset_x(), 0);
  EXPECT_EQ(map.offset_y(), 18);
  // Speed (9 + 1 - 1) / 3 = 3: six ticks to reach 0, one more to find the queue empty... the
  // sixth tick that reaches zero also stops the animation.
  int ticks = run();
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(map.offset_y(), 0);
  EXPECT_FALSE(map.animation_running());
}

TEST_F(map_fixture, SpeedFollowsZoomJitterAndSpeedUp) {
  r = 3;  // (9 + 3 - 1) / 3 = 3 as well; zoom 11 gives (11 + 2) / 3 = 4
  map.set_zoom(11);
  send('D');
  EXPECT_EQ(map.offset_x(), 22);
  map.animation_step();
  EXPECT_EQ(map.offset_x(), 18);
  map.set_zoom(5);
  r = 1;
  send('B');  // settled? no: the first slide is still under way, so this one queues
  EXPECT_EQ(map.queued_maps(), 1u);
}

TEST_F(map_fixture, SecondMapWaitsForTheFirstSlide) {
  send('A');
  send('B');
  EXPECT_EQ(map.queued_maps(), 1u);
  EXPECT_EQ(map.offset_y(), 18);  // the first slide is still the one shown
  int ticks = 0;
  while (map.queued_maps() == 1u && ticks < 100) {
    map.animation_step();
    ++ticks;
  }
  EXPECT_EQ(ticks, 6);
  EXPECT_EQ(map.offset_x(), -18);  // now the east slide starts
  EXPECT_EQ(map.queue_speed_up(), 0);  // one waiting text never speeds up
  run();
  EXPECT_FALSE(map.animation_running());
}

TEST_F(map_fixture, AQueueOfMapsSpeedsUpAndDrainsFaster) {
  send('A');
  for (int i = 0; i < 9; ++i) send('A');
  EXPECT_EQ(map.queued_maps(), 9u);
  int max_speed_up = 0, ticks = 0;
  while (map.animation_running() && ticks < 1000) {
    map.animation_step();
    max_speed_up = std::max(max_speed_up, map.queue_speed_up());
    ++ticks;
  }
  EXPECT_GT(max_speed_up, 1);
  EXPECT_LT(ticks, 10 * 6);  // without speed-up ten slides take 60 ticks
  EXPECT_EQ(map.queued_maps(), 0u);
  // The speed-up falls back once the queue is empty.
  EXPECT_LT(map.queue_speed_up(), max_speed_up);
}

TEST_F(map_fixture, OversizedQueuedTextIsCutAndLogged) {
  send('A');
  std::string big = map_text_from_grid(sample_grid(), 'B') + std::string(5000, '\n');
  log_capture log;
  debug_level = 2;
  map.queue_socket_data(big.data(), static_cast<int>(big.size()));
  ASSERT_EQ(map.queued_maps(), 1u);
  EXPECT_EQ(map.queued_map(0).size(), static_cast<size_t>(automap::max_queued_text));
  EXPECT_EQ(log.text(), "queue_socket_data() - automap too big, got len " + std::to_string(big.size()) + ".\n");
}

TEST_F(map_fixture, AFullQueueDropsItsOldestMap) {
  send('A');
  std::string newest;
  for (size_t i = 0; i < automap::max_queued_maps + 5; ++i) {
    newest = map_text_from_grid(sample_grid(), 'A') + std::to_string(i);
    map.queue_socket_data(newest.data(), static_cast<int>(newest.size()));
  }
  ASSERT_EQ(map.queued_maps(), automap::max_queued_maps);
  EXPECT_EQ(map.queued_map(automap::max_queued_maps - 1), newest);
  EXPECT_EQ(map.queued_map(0), map_text_from_grid(sample_grid(), 'A') + "5");
}

TEST_F(map_fixture, FlashLevelsGrowAndShrink) {
  send('@', 'A');
  EXPECT_EQ(map.flash_mode(), 1);
  EXPECT_EQ(map.flash_level(), 1);
  int levels = 0;
  while (map.flash_level() > 0 && levels < 20) {
    map.animation_step();
    ++levels;
  }
  EXPECT_EQ(levels, 9);  // 2, 3, .. 9, then past 9 it ends
  run();
  send('@', 'B');
  EXPECT_EQ(map.flash_level(), 9);
  map.animation_step();
  EXPECT_EQ(map.flash_level(), 8);
  EXPECT_EQ(run(), 8);
  EXPECT_EQ(map.flash_level(), 0);
}

TEST_F(map_fixture, WallBumpJoltsAThirdOfARoomAndPlaysTheSound) {
  struct bump_case {
    int direction;
    int x, y;
  };
  for (bump_case c : {bump_case{0, 0, -6}, {1, 6, 0}, {2, 0, 6}, {3, -6, 0}, {4, 6, -6}, {5, 6, 6}, {6, -6, 6},
                      {7, -6, -6}}) {
    SCOPED_TRACE(c.direction);
    int before = bumps;
    map.wall_bump(c.direction);
    EXPECT_EQ(map.offset_x(), c.x);
    EXPECT_EQ(map.offset_y(), c.y);
    EXPECT_EQ(bumps, before + 1);
    EXPECT_TRUE(map.animation_running());
    run();
    EXPECT_EQ(map.offset_x(), 0);
    EXPECT_EQ(map.offset_y(), 0);
  }
  // Other indexes, and any bump during a slide, do nothing.
  int before = bumps;
  map.wall_bump(8);
  map.wall_bump(-1);
  send('A');
  map.wall_bump(0);
  EXPECT_EQ(map.offset_y(), 18);
  EXPECT_EQ(bumps, before);
}

TEST_F(map_fixture, NotLoggedInParsesButDrawsNothing) {
  logged_in = false;
  std::string text = map_text_from_grid(sample_grid(), '@');
  map.queue_socket_data(text.data(), static_cast<int>(text.size()));
  EXPECT_TRUE(map.has_map());
  EXPECT_TRUE(map.grid() == sample_grid());
  EXPECT_FALSE(map.animation_running());
  for (int y = 0; y < map.map_bitmap().height(); y += 7)
    for (int x = 0; x < map.map_bitmap().width(); x += 7) ASSERT_EQ(map.map_bitmap().pixel(x, y), 0xff000000u);
  // The pointer is ignored too.
  EXPECT_FALSE(map.pointer_entered());
  EXPECT_EQ(map.click(0, 0), nullptr);
}

TEST_F(map_fixture, MapsBeforeLoginWaitAndPlayOnceTheMapIsRedrawnAtLogin) {
  logged_in = false;
  send('A');  // parsed, offsets set, but nothing drawn and no animation
  send('B');
  EXPECT_FALSE(map.animation_running());
  EXPECT_EQ(map.queued_maps(), 1u);
  logged_in = true;
  map.redraw_map();  // what the map part does when the player starts playing
  EXPECT_TRUE(map.animation_running());
  run();
  EXPECT_EQ(map.queued_maps(), 0u);
  EXPECT_EQ(map.offset_x(), 0);
  EXPECT_EQ(map.offset_y(), 0);
}

TEST_F(map_fixture, ClearMapEmptiesGridQueueAndAnimation) {
  send('A');
  send('B');
  send('C');
  map.clear_map();
  EXPECT_FALSE(map.has_map());
  EXPECT_EQ(map.queued_maps(), 0u);
  EXPECT_TRUE(map.grid() == automap_grid());
  EXPECT_EQ(map.offset_y(), 0);
  EXPECT_EQ(map.queue_speed_up(), 0);
}

TEST(CompassDirection, RegionsAndAngles) {
  const int s = 9 * 18 + 3, c = s / 2, zoom = 9;
  struct point_case {
    const char* what;
    int x, y, direction;
  };
  for (point_case p : {point_case{"centre", c, c, 0}, {"just inside the dead zone", c + zoom + 1, c - zoom - 1, 0},
                       {"north", c, 5, 7}, {"south", c, s - 30, 3}, {"east", s - 30, c, 1}, {"west", 2, c, 5},
                       {"northeast", c + 40, c - 40, 8}, {"southwest", c - 40, c + 40, 4},
                       {"northwest", c - 40, c - 40, 6}, {"southeast", c + 40, c + 35, 2},
                       {"down corner", s - 2, s - 2, 9}, {"up corner", s - 2, 2, 10},
                       {"east just below north-east boundary", c + 50, c - 20, 1},
                       {"angle 338 wraps to east", c + 100, c - 40, 1}}) {
    EXPECT_EQ(compass_direction_at(p.x, p.y, s, zoom), p.direction) << p.what;
  }
  EXPECT_EQ(compass_angle(0, -5), 270);
  EXPECT_EQ(compass_angle(0, 5), 90);
  EXPECT_EQ(compass_angle(0, 0), 90);
  EXPECT_EQ(compass_angle(5, 5), 45);
  EXPECT_EQ(compass_angle(-5, 5), 135);
  EXPECT_EQ(compass_angle(-5, -5), 225);
  EXPECT_EQ(compass_angle(5, -5), 315);
  EXPECT_STREQ(compass_direction_word(7), "north");
  EXPECT_STREQ(compass_direction_word(9), "down");
  EXPECT_EQ(compass_direction_word(0), nullptr);
  EXPECT_EQ(compass_direction_word(11), nullptr);
}

TEST_F(map_fixture, PointerHoverAndClick) {
  const int c = map.view_size() / 2;
  EXPECT_TRUE(map.pointer_entered());
  EXPECT_EQ(map.hovered_direction(), 0);
  EXPECT_TRUE(map.pointer_moved(c, 5));
  EXPECT_EQ(map.hovered_direction(), 7);
  EXPECT_FALSE(map.pointer_moved(c, 6));  // same direction: no repaint
  EXPECT_STREQ(map.click(c, 5), "north");
  EXPECT_EQ(map.click(c, c), nullptr);  // the exact centre sends nothing
  EXPECT_TRUE(map.pointer_left());
  EXPECT_FALSE(map.pointer_inside());
}

TEST(TerrainTable, ColoursAndMissingEntries) {
  const terrain_table_entry entries[] = {{0x808080, 7, 0, 0}, {0x102030, 0, 0x0000ff, 0xff0000}, {0xf0f0f0, 0, 0, 0}};
  terrain_table table;
  table.replace(entries, 3);
  EXPECT_EQ(table.size(), 3);
  EXPECT_EQ(table.colours(0), (terrain_colours_t{{128, 128, 128}, {108, 108, 108}, {153, 153, 153}}));
  EXPECT_EQ(table.colours(1), (terrain_colours_t{{16, 32, 48}, {0, 0, 255}, {255, 0, 0}}));
  EXPECT_EQ(table.colours(2).third, krel_rgb(255, 255, 255));  // 240 x 120 % is capped
  EXPECT_EQ(table.colours(3), terrain_colours_t{});
  EXPECT_EQ(table.colours(-1), terrain_colours_t{});
  table.replace(entries, 0);
  EXPECT_EQ(table.size(), 0);
  EXPECT_EQ(table.colours(0), terrain_colours_t{});
}
