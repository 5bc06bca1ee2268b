#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "server/map_text.h"
#include "server/world_parser.h"

using namespace world;

namespace {

// Two rooms and everything a world needs; cases below add or change lines.
const std::string minimal =
    "terrain town 808080 - -\n"        // 1
    "area Test Town\n"                 // 2
    "room a 0 0 0 town road\n"         // 3
    "exit east b\n"                    // 4
    "room b 1 0 0 town\n"              // 5
    "exit west a\n"                    // 6
    "start a\n";                       // 7

// Drops the map's first character, the slide or flash code, and splits the rest on line feeds. A
// last row without a line feed still counts.
std::vector<std::string> map_rows(const std::string& map) {
  std::vector<std::string> rows;
  std::istringstream in(map.substr(1));
  std::string row;
  while (std::getline(in, row)) rows.push_back(row);
  return rows;
}

}  // namespace

TEST(WorldFile, DemoWorldLoadsWithEverythingTheDemoShows) {
  world_data w;
  std::string errors;
  ASSERT_EQ(load_world_file(BRINDLEMARK_WORLD_FILE, w, errors), 1) << errors;
  // These are lower bounds only, so the demo world can grow without breaking the test.
  EXPECT_GE(w.rooms.size(), 12u);
  EXPECT_GE(w.terrains.size(), 4u);
  EXPECT_GE(w.areas.size(), 1u);
  EXPECT_FALSE(w.creatures.empty());
  EXPECT_FALSE(w.companions.empty());
  EXPECT_FALSE(w.voices.empty());
  ASSERT_GE(w.start_room, 0);
  // Every room is scanned for at least one road flag, one named door and one up or down exit.
  bool road = false, door = false, vertical = false;
  for (const auto& r : w.rooms) {
    road |= (r.flags & room_road) != 0;
    vertical |= r.exits[dir_up].target >= 0 || r.exits[dir_down].target >= 0;
    for (const auto& e : r.exits) door |= !e.door_name.empty();
  }
  EXPECT_TRUE(road && door && vertical);
}

TEST(WorldFile, MinimalWorldParsesAndDoorsAreSharedByBothSides) {
  world_data w;
  std::string errors;
  // Rooms are numbered in declaration order, a=0, b=1, c=2, d=3. "out north" sets c's out
  // direction, and d's down exit leads to a, index 0.
  ASSERT_EQ(parse_world(minimal + "room c 0 1 0 town\nexit north a\nout north\n"
                                  "room d 0 0 1 town\nexit down a\n",
                        w, errors),
            1)
      << errors;
  EXPECT_EQ(w.rooms[2].out_direction, dir_north);
  EXPECT_EQ(w.rooms[3].exits[dir_down].target, 0);
  // A door declared on one side belongs to the exit back as well.
  std::string with_door = minimal;
  // The door line is inserted just before "room b", so it follows room a's "exit east b" and names
  // a's east exit.
  with_door.insert(with_door.find("room b"), "door east red gate\n");
  ASSERT_EQ(parse_world(with_door, w, errors), 1) << errors;
  EXPECT_EQ(w.rooms[0].exits[dir_east].door_name, "red gate");
  EXPECT_EQ(w.rooms[1].exits[dir_west].door_name, "red gate");
}

TEST(WorldFile, FaultsAreReportedWithTheirLineNumbers) {
  struct fault {
    std::string text;
    std::string expected;  // "line N: ..." fragment
  };
  const fault cases[] = {
      {minimal + "teleport a b\n", "line 8: unknown keyword 'teleport'"},
      {"title Nowhere\n" + minimal, "line 1: 'title' needs a room above it"},
      {minimal + "room c 0 5 0 lava\n", "line 8: unknown terrain 'lava'"},
      {minimal + "room a 0 5 0 town\n", "line 8: room 'a' declared twice"},
      {minimal + "room c 1 0 0 town\n", "line 8: room 'c' has the same place as room 'b'"},
      {minimal + "room c 0 5 0 town\nexit north nowhere\n", "line 9: exit to unknown room 'nowhere'"},
      {minimal + "room c 0 5 0 town\nexit north a\n", "line 9: exit north from 'c' does not lead"},
      {minimal + "room c 0 5 0 town\ndoor west gate\n", "line 9: door west without an exit there"},
      {"terrain town 80808 - -\n" + minimal.substr(minimal.find('\n') + 1), "line 1: terrain colours are RRGGBB"},
      {minimal.substr(0, minimal.find("start")), "no start room given"},
      {minimal + "desc A semicolon; here\n", "line 8: the description holds"},
      {minimal + "room c 0 5 0 town sparkly\n", "line 8: unknown room flag 'sparkly'"},
      {minimal + "creature rat a 10 2 x 30 a rat\n", "line 8: creature numbers out of range"},
      {minimal + "creature rat nowhere 10 2 5 30 a rat\n", "line 8: creature in unknown room 'nowhere'"},
      {minimal + "room c\n", "line 8: too few fields"},
      {minimal + "desc " + std::string(1200, 'x') + "\n", "line 8: line longer than"},
      {"area X\nroom a 0 0 0 town\n", "line 2: unknown terrain 'town'"},
      {"", "the world has no rooms"},
  };
  for (const auto& c : cases) {
    world_data w;
    std::string errors;
    EXPECT_EQ(parse_world(c.text, w, errors), 0) << c.expected;
    EXPECT_NE(errors.find(c.expected), std::string::npos) << "wanted '" << c.expected << "' in:\n" << errors;
  }
}

// With 50 bad lines, the first 20 are listed and the remaining 30 are only counted.
TEST(WorldFile, ErrorListIsCappedButCounted) {
  std::string text;
  for (int i = 0; i < 50; ++i) text += "bogus\n";
  world_data w;
  std::string errors;
  EXPECT_EQ(parse_world(text, w, errors), 0);
  EXPECT_NE(errors.find("line 20: unknown keyword"), std::string::npos);
  EXPECT_EQ(errors.find("line 21:"), std::string::npos);
  EXPECT_NE(errors.find("(30 more errors)"), std::string::npos);
}

TEST(MapText, LayoutCodesAndExitMaskAroundTheSquare) {
  world_data w;
  std::string errors;
  ASSERT_EQ(load_world_file(BRINDLEMARK_WORLD_FILE, w, errors), 1) << errors;
  int square = w.find_room("square");
  door_states doors;
  // The door states are left as constructed and the map slides in from the east; the last argument
  // is 0 here, and the flashed version below passes 1.
  std::string map = build_map_text(w, square, doors, dir_east, 0);
  EXPECT_EQ(map[0], 'B');  // slides in from the east
  auto rows = map_rows(map);
  // There are 58 rows: 12 of 11, 11 of 12, 24 of 12 and 11 of 44. The last block holds four
  // characters per room in an 11-room-wide grid whose centre, room 5, is the square.
  ASSERT_EQ(rows.size(), 12u + 11u + 12u + 12u + 11u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(rows[i].size(), 11u);
  for (int i = 12; i < 23; ++i) EXPECT_EQ(rows[i].size(), 12u);
  for (int i = 23; i < 47; ++i) EXPECT_EQ(rows[i].size(), 12u);
  for (int i = 47; i < 58; ++i) EXPECT_EQ(rows[i].size(), 44u);
  // The map travels inside a ;smap;...;emap; tag, so it must never hold ";".
  EXPECT_EQ(map.find(';'), std::string::npos);

  // The player's room: town terrain (index 0), road and star marks.
  const std::string& centre_row = rows[47 + 5];
  EXPECT_EQ(centre_row[5 * 4], '@' + 0);
  EXPECT_EQ(centre_row[5 * 4 + 1], '@' + (1 | 2));
  EXPECT_EQ(centre_row[5 * 4 + 2], '@' + w.rooms[square].seed);
  // North of the square is open, south is the inn's closed door, inn to temple is a wall.
  EXPECT_EQ(rows[5][5], '@');
  EXPECT_EQ(rows[6][5], '@' + 3);
  EXPECT_EQ(rows[12 + 6][6], '@' + 4);
  // The diagonal from the east gate (2,0) to the meadow (3,1) is open; one with no way is closed.
  EXPECT_EQ(rows[23 + 6][8], '@');
  EXPECT_EQ(rows[23 + 6][6], '@' + 4);

  // Opening the square's south door also opens the inn's north side, and the cell between them
  // changes from '@'+3 to '@'+2.
  set_door(w, doors, square, dir_south, true);
  EXPECT_TRUE(door_is_open(doors, w.find_room("inn"), dir_north));
  rows = map_rows(build_map_text(w, square, doors, -1, 1));
  EXPECT_EQ(rows[6][5], '@' + 2);
  std::string flashed = build_map_text(w, square, doors, -1, 1);
  EXPECT_EQ(flashed.back(), 'A');
  EXPECT_EQ(flashed[0], '@');

  // 1|4|16|64 is 85, the same mask the client receives as kv:dirs=#85 in the square.
  EXPECT_EQ(exit_mask(w, square), 1 | 4 | 16 | 64);
  EXPECT_EQ(exit_mask(w, w.find_room("east_gate")), 64 | 4 | 256 | 8);
}
