/*
 * Tests that the automap controller routes work to the two states it was built over: calls and hub
 * events carrying map text and exits reach the automap_state, while area name, combat and border
 * flash reach the automap_display_state. The fixture logs the map in and counts every header
 * change notification, so a test can tell when the header was told to repaint. The terrain tests
 * check that a new table repaints the map already shown. The last test checks that events reach
 * the states only while the tokens from subscribe are held.
 */
#include <gtest/gtest.h>

#include <string>

#include "client/widgets/automap/automap_controller.h"
#include "client/widgets/automap/terrain_table.h"
#include "core/timers.h"
#include "tests/automap/map_text_fixture.h"

namespace {

// The controller is built over references to map and header, so these two members must be declared
// before it; a test then reads the states directly rather than going through the controller.
struct controller_fixture : ::testing::Test {
  automap_state map{9};
  automap_display_state header;
  automap_controller controller{map, header};
  int header_changes = 0;
  controller_fixture() {
    // Reports the player as logged in so queued map text is drawn and animated, not only parsed.
    map.logged_in = [] { return true; };
    // Counts each time the header says it changed.
    header.changed = [this] { ++header_changes; };
  }
};

}  // namespace

TEST_F(controller_fixture, DispatchCallsReachTheMapAndTheHeader) {
  std::string text = map_text_from_grid(sample_grid(), 'B');
  controller.queue_socket_data(text.data(), static_cast<int>(text.size()));
  EXPECT_TRUE(map.grid() == sample_grid());
  // Map text with slide 'B' starts the map 18 pixels west of rest, the start of an east slide at
  // zoom 9.
  EXPECT_EQ(map.offset_x(), -18);
  controller.set_area_name("The Deepwood");
  EXPECT_STREQ(header.area_name(), "The Deepwood");
  controller.set_combat(1);
  EXPECT_TRUE(header.combat());
  controller.set_exits(automap::exit_up | automap::exit_west);
  EXPECT_EQ(map.exits(), 320);
  EXPECT_GE(header_changes, 2);

  // Clearing empties the map and also resets the header's combat flag and area name.
  controller.clear_map();
  EXPECT_FALSE(map.has_map());
  EXPECT_FALSE(header.combat());
  EXPECT_STREQ(header.area_name(), "");
}

TEST_F(controller_fixture, TerrainTableIsReplacedAndTheMapRepainted) {
  const terrain_entry entries[] = {{0x112233, 0, 0x112233, 0x112233}, {0x445566, 9, 0x010203, 0x040506}};
  // Two entries: the second one's 0x010203 colour becomes the (1, 2, 3) read back below.
  controller.set_terrain_table(entries, 2);
  EXPECT_EQ(map.terrain().size(), 2);
  EXPECT_EQ(map.terrain().colours(1).second, krel_rgb(1, 2, 3));
  automap_grid g;
  g.at(11, 11).seed = 3;
  g.at(11, 11).terrain = 0;
  std::string text = map_text_from_grid(g, '@');
  controller.queue_socket_data(text.data(), static_cast<int>(text.size()));
  // Cell 11 starts at 11 * 9 = 99 pixels at zoom 9; adding 9 / 2 + 1 gives 104, the pixel checked
  // inside that cell.
  const int centre = 11 * 9 + 9 / 2 + 1;
  EXPECT_EQ(map.map_bitmap().rgb_at(centre + 3, centre + 2), krel_rgb(0x11, 0x22, 0x33));
  const terrain_entry recoloured[] = {{0xff0000, 0, 0xff0000, 0xff0000}};
  // No new map text is sent, so the red read next shows the controller repaints the current grid
  // when the table changes.
  controller.set_terrain_table(recoloured, 1);
  EXPECT_EQ(map.map_bitmap().rgb_at(centre + 3, centre + 2), krel_rgb(255, 0, 0));
  // A null table with no entries empties it rather than failing.
  controller.set_terrain_table(nullptr, 0);
  EXPECT_EQ(map.terrain().size(), 0);
}

TEST_F(controller_fixture, BorderFlashBlinksTwentyTimesThenReturnsToNormal) {
  controller.start_border_flash();
  std::string seen;
  // Each tick runs 20 units of timers; a digit is recorded only when the header reports a change,
  // so ticks that change nothing add no digit, and the 400-tick cap ends the loop if the flash
  // stalls.
  for (int tick = 0; tick < 400 && seen.size() < 20; ++tick) {
    int before = header_changes;
    timers_run(20);
    if (header_changes != before) seen += static_cast<char>('0' + header.border_flash());
  }
  // Nine 1-2 blinks, then a last 1 and a 0, twenty changes in all.
  EXPECT_EQ(seen, "12121212121212121210");
  EXPECT_EQ(header.border_flash(), 0);
}

// The map's part subscribes the controller: each event reaches its state, and nothing does once
// the tokens are gone (the part detaches before its windows go).
TEST_F(controller_fixture, EventsReachTheMapUntilItsSubscriptionsEnd) {
  event_hub hub;
  std::vector<event_hub::subscription> tokens;
  controller.subscribe(hub, tokens);
  std::string text = map_text_from_grid(sample_grid(), 'B');
  hub.publish(map_text_event{text.data(), static_cast<int>(text.size())});
  EXPECT_TRUE(map.grid() == sample_grid());
  hub.publish(area_name_event{"The Deepwood"});
  hub.publish(combat_event{1});
  hub.publish(exits_event{automap::exit_up});
  EXPECT_STREQ(header.area_name(), "The Deepwood");
  EXPECT_TRUE(header.combat());
  EXPECT_EQ(map.exits(), automap::exit_up);
  const terrain_entry entries[] = {{0x112233, 0, 0x112233, 0x112233}};
  hub.publish(terrain_table_event{entries, 1});
  EXPECT_EQ(map.terrain().size(), 1);
  hub.publish(map_cleared_event{});
  EXPECT_FALSE(map.has_map());
  EXPECT_STREQ(header.area_name(), "");

  // Dropping the tokens ends the subscriptions, so the next events leave the header as cleared
  // above.
  tokens.clear();
  hub.publish(area_name_event{"Gone"});
  hub.publish(combat_event{1});
  EXPECT_STREQ(header.area_name(), "");
  EXPECT_FALSE(header.combat());
}
