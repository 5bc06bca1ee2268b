// The demo world as loaded from its data file: terrain kinds, rooms on a grid with exits and
// doors, creatures, companions and the ambient channel voices. Read-only once loaded.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace world {

// Direction indexes 0..7 are also the wall-bump indexes the client's map understands.
enum direction : int {
  dir_north, dir_east, dir_south, dir_west,
  dir_northeast, dir_southeast, dir_southwest, dir_northwest,
  dir_up, dir_down,
  direction_count
};

struct direction_info {
  const char* name;
  const char* short_name;
  const char* button_word;  // what the client's direction buttons send
  int dx, dy, dz;
  int exit_bit;             // bit of the exit mask sent with "dirs"
  int reverse;
};
const direction_info& direction_of(int dir);
// Accepts full names, the short forms and the button words ("nwest"); -1 when none.
int parse_direction(const std::string& word);

struct terrain_kind {
  std::string name;
  uint32_t base_colour = 0;
  uint32_t second_colour = 0;  // 0: derived from the base by the client
  uint32_t third_colour = 0;
  int move_cost = 1;           // movement points to enter a room of this kind
};

struct room_exit {
  int target = -1;         // room index, -1 for no exit
  std::string door_name;   // empty: no door
};

enum room_flag : unsigned {
  room_road = 1, room_trail = 2, room_star = 4, room_indoors = 8, room_covered = 16,
  room_safe = 32,
};

struct room {
  std::string id;
  int x = 0, y = 0, z = 0;
  int terrain = 0;
  unsigned flags = 0;
  int area = 0;
  std::string title;
  std::vector<std::string> description;
  room_exit exits[direction_count];
  int out_direction = -1;  // where "out" leads
  int seed = 1;            // 1..62, stable texture seed for the map
  int line = 0;            // where it was declared, for error messages
};

struct creature_kind {
  std::string id;
  std::string name;        // "a giant rat"
  int room = -1;
  int max_hp = 1;
  int damage = 1;
  int xp = 0;
  int respawn_seconds = 30;
};

struct companion_kind {
  std::string name;
  bool short_row = false;
  int hp = 1, mana = 0, move = 1;
};

struct channel_voice {
  std::string channel;
  std::string speaker;
  std::string text;        // may carry tilde colour codes
};

struct world_data {
  std::string title = "Brindlemark";
  std::vector<terrain_kind> terrains;
  std::vector<std::string> areas;
  std::vector<room> rooms;
  std::vector<creature_kind> creatures;
  std::vector<companion_kind> companions;
  std::vector<channel_voice> voices;
  int start_room = -1;
  int minutes_per_second = 1;  // in-game clock speed
  int start_minute = 360;
  int weather_period = 300;    // seconds between weather changes
  int voice_interval = 45;     // seconds between ambient channel lines

  int find_room(const std::string& id) const;
  int room_at(int x, int y, int z) const;  // -1 when no room there

  // Filled by the parser: room index by id and by place.
  std::map<std::string, int> room_ids;
  std::map<std::tuple<int, int, int>, int> room_places;
};

}  // namespace world
