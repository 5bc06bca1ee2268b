/*
 * Parses the line-based world text into a world_data in two passes: each line is split into
 * blank-separated words and dispatched by its first word to fill terrains, areas, rooms,
 * creatures, companions, voices and clock settings, while exits, doors, creature rooms and the
 * start room are recorded by id and resolved only after the last line. The parser keeps the
 * current area and room, so room detail lines attach to the room declared above them. Resolution
 * runs only when the first pass found no error. parse_world builds into a local world and moves it
 * into the caller's object only when no error was counted.
 */
#include "server/world_parser.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <vector>

namespace world {

namespace {

// Indexed by the direction enum. Each entry gives its unit step, a single exit-mask bit and its
// opposite. The eight compass bits run clockwise from north as 1, 2, 4 … 128, and up and down take
// 256 and 512.
const direction_info directions[direction_count] = {
    {"north", "n", "north", 0, -1, 0, 1, dir_south},
    {"east", "e", "east", 1, 0, 0, 4, dir_west},
    {"south", "s", "south", 0, 1, 0, 16, dir_north},
    {"west", "w", "west", -1, 0, 0, 64, dir_east},
    {"northeast", "ne", "neast", 1, -1, 0, 2, dir_southwest},
    {"southeast", "se", "seast", 1, 1, 0, 8, dir_northwest},
    {"southwest", "sw", "swest", -1, 1, 0, 32, dir_northeast},
    {"northwest", "nw", "nwest", -1, -1, 0, 128, dir_southeast},
    {"up", "u", "up", 0, 0, 1, 256, dir_down},
    {"down", "d", "down", 0, 0, -1, 512, dir_up},
};

// Holds the state of one parse. The pending lists keep references by id with the line that made
// them, so resolve() can report at that line.
struct parser {
  parser(world_data& world, std::string& error_text) : w(world), errors(error_text) {}
  world_data& w;
  std::string& errors;
  // Counts every error, including those past the reported limit.
  int error_count = 0;
  int line_number = 0;
  int current_area = -1;
  int current_room = -1;
  std::string start_id;
  int start_line = 0;
  struct pending_exit { int room; int dir; std::string target; int line; };
  struct pending_door { int room; int dir; std::string name; int line; };
  struct pending_creature { size_t index; std::string room; int line; };
  std::vector<pending_exit> exits;
  std::vector<pending_door> doors;
  std::vector<pending_creature> creature_rooms;
  std::set<std::string> creature_ids;
  // Room index by coordinates and by id; parse_world moves both into the finished world.
  std::map<std::tuple<int, int, int>, int> positions;
  std::map<std::string, int> room_ids;

  void error_at(int line, const std::string& text) {
    // The post-increment lets errors 0..19 through, so exactly max_reported_errors lines are
    // written and later ones are only counted.
    if (error_count++ < static_cast<int>(max_reported_errors))
      errors += "line " + std::to_string(line) + ": " + text + "\n";
  }
  void error(const std::string& text) { error_at(line_number, text); }

  // On failure value is left untouched. Example: "-12" with range -100..100 skips the sign, reads
  // 12, negates it to -12 and stores it. A lone "+" or "-" fails.
  static bool parse_number(const std::string& word, int low, int high, int& value) {
    // Nine characters at most keep the magnitude below 10^9, so the loop cannot overflow a long
    // and the result fits an int.
    if (word.empty() || word.size() > 9) return false;
    size_t i = 0;
    bool negative = false;
    if (word[0] == '-' || word[0] == '+') {
      negative = word[0] == '-';
      i = 1;
    }
    if (i == word.size()) return false;
    long v = 0;
    for (; i < word.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
      v = v * 10 + (word[i] - '0');
    }
    if (negative) v = -v;
    if (v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
  }

  static bool parse_colour(const std::string& word, uint32_t& value) {
    // "-" stores 0, the value that leaves the colour to be derived by the client.
    if (word == "-") {
      value = 0;
      return true;
    }
    // Exactly six hex digits in RRGGBB order, either case. For example "FF8000" gives 0xFF8000.
    if (word.size() != 6) return false;
    uint32_t v = 0;
    for (char c : word) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
      v = v * 16 + static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c))
                                             ? c - '0'
                                             : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    value = v;
    return true;
  }

  // Ids are what the data file cross-references by: short, lower case, no blanks.
  static bool valid_id(const std::string& word) {
    if (word.empty() || word.size() > 32) return false;
    for (char c : word)
      if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
            c == '_' || c == '-'))
        return false;
    return true;
  }

  // Text shown to players or placed into tagged data must not carry the tag escape or control
  // bytes; the tilde is allowed because channel voices use tilde colours.
  bool check_text(const std::string& text, const char* what) {
    for (unsigned char c : text) {
      // Allows only printable ASCII 32..126 without ';', so the tilde (126) passes.
      if (c < 32 || c > 126 || c == ';') {
        error(std::string(what) + " holds a control character, a non-ASCII byte or ';'");
        return false;
      }
    }
    return true;
  }

  // Returns the line after skipping `words` blank-separated words, with blanks trimmed at both
  // ends, keeping the inner spacing. Example: ("door n  iron gate ", 2) gives "iron gate". Only
  // spaces count as blanks, which is why parse_world turns tabs into spaces first.
  static std::string rest_after(const std::string& line, size_t words) {
    size_t pos = 0;
    for (size_t i = 0; i < words; ++i) {
      while (pos < line.size() && line[pos] == ' ') ++pos;
      while (pos < line.size() && line[pos] != ' ') ++pos;
    }
    while (pos < line.size() && line[pos] == ' ') ++pos;
    size_t end = line.size();
    while (end > pos && line[end - 1] == ' ') --end;
    return line.substr(pos, end - pos);
  }

  bool need_room(const std::string& key) {
    if (current_room < 0) {
      error("'" + key + "' needs a room above it");
      return false;
    }
    return true;
  }

  bool need_fields(const std::vector<std::string>& f, size_t count, const char* usage) {
    if (f.size() < count) {
      error(std::string("too few fields, expected: ") + usage);
      return false;
    }
    return true;
  }

  void line(const std::string& text) {
    std::vector<std::string> f;
    {
      std::istringstream in(text);
      std::string word;
      while (in >> word) f.push_back(word);
    }
    // Words from the stream are never empty, so f[0][0] exists. A '#' first word makes the whole
    // line a comment.
    if (f.empty() || f[0][0] == '#') return;
    const std::string& key = f[0];
    if (key == "world") {
      if (!need_fields(f, 2, "world <title>")) return;
      std::string title = rest_after(text, 1);
      if (check_text(title, "the title")) w.title = title;
    } else if (key == "clock") {
      if (!need_fields(f, 3, "clock <minutes-per-second> <start-minute>")) return;
      if (!parse_number(f[1], 1, 60, w.minutes_per_second) || !parse_number(f[2], 0, 1439, w.start_minute))
        error("clock wants 1..60 minutes per second and a start minute 0..1439");
    } else if (key == "weather") {
      if (!need_fields(f, 2, "weather <seconds>")) return;
      if (!parse_number(f[1], 10, 86400, w.weather_period)) error("weather period must be 10..86400 seconds");
    } else if (key == "voice-interval") {
      if (!need_fields(f, 2, "voice-interval <seconds>")) return;
      if (!parse_number(f[1], 5, 86400, w.voice_interval)) error("voice interval must be 5..86400 seconds");
    } else if (key == "terrain") {
      if (!need_fields(f, 5, "terrain <name> <base> <second|-> <third|-> [move-cost]")) return;
      terrain_kind t;
      t.name = f[1];
      // error() returns void, so `return error(...)` reports and leaves the handler in one
      // statement.
      if (!valid_id(t.name)) return error("bad terrain name '" + f[1] + "'");
      for (const auto& other : w.terrains)
        if (other.name == t.name) return error("terrain '" + t.name + "' declared twice");
      // The base colour may not be "-": only the second and third may be left for the client to
      // derive.
      if (!parse_colour(f[2], t.base_colour) || f[2] == "-" || !parse_colour(f[3], t.second_colour) ||
          !parse_colour(f[4], t.third_colour))
        return error("terrain colours are RRGGBB (second and third may be '-')");
      if (f.size() > 5 && !parse_number(f[5], 1, 20, t.move_cost)) return error("move cost must be 1..20");
      if (w.terrains.size() >= max_terrains) return error("too many terrain kinds");
      w.terrains.push_back(t);
    } else if (key == "area") {
      if (!need_fields(f, 2, "area <name>")) return;
      std::string name = rest_after(text, 1);
      if (!check_text(name, "the area name")) return;
      w.areas.push_back(name);
      current_area = static_cast<int>(w.areas.size()) - 1;
    } else if (key == "room") {
      room_line(f);
    } else if (key == "title") {
      if (!need_room(key) || !need_fields(f, 2, "title <text>")) return;
      std::string title = rest_after(text, 1);
      if (check_text(title, "the title")) w.rooms[current_room].title = title;
    } else if (key == "desc") {
      if (!need_room(key)) return;
      std::string desc = rest_after(text, 1);
      // Past 20 description lines, further desc lines are dropped without an error.
      if (check_text(desc, "the description") && w.rooms[current_room].description.size() < 20)
        w.rooms[current_room].description.push_back(desc);
    } else if (key == "exit" || key == "door") {
      if (!need_room(key) || !need_fields(f, 3, key == "exit" ? "exit <direction> <room-id>" : "door <direction> <name>"))
        return;
      int dir = parse_direction(f[1]);
      if (dir < 0) return error("unknown direction '" + f[1] + "'");
      if (key == "exit") {
        // The target may be declared later in the file, so only the id is kept here; the check is
        // in resolve().
        exits.push_back({current_room, dir, f[2], line_number});
      } else {
        std::string name = rest_after(text, 2);
        if (check_text(name, "the door name")) doors.push_back({current_room, dir, name, line_number});
      }
    } else if (key == "out") {
      if (!need_room(key) || !need_fields(f, 2, "out <direction>")) return;
      int dir = parse_direction(f[1]);
      if (dir < 0) return error("unknown direction '" + f[1] + "'");
      w.rooms[current_room].out_direction = dir;
    } else if (key == "start") {
      if (!need_fields(f, 2, "start <room-id>")) return;
      start_id = f[1];
      start_line = line_number;
    } else if (key == "creature") {
      if (!need_fields(f, 8, "creature <id> <room-id> <max-hp> <damage> <xp> <respawn-seconds> <name>")) return;
      creature_kind c;
      c.id = f[1];
      if (!valid_id(c.id)) return error("bad creature id '" + f[1] + "'");
      // The id is inserted before the numbers are checked, so a later line with the same id is
      // reported as a duplicate even if this one fails.
      if (!creature_ids.insert(c.id).second) return error("creature '" + c.id + "' declared twice");
      if (!parse_number(f[3], 1, 100000, c.max_hp) || !parse_number(f[4], 0, 10000, c.damage) ||
          !parse_number(f[5], 0, 1000000, c.xp) || !parse_number(f[6], 1, 86400, c.respawn_seconds))
        return error("creature numbers out of range");
      c.name = rest_after(text, 7);
      if (!check_text(c.name, "the creature name")) return;
      // Records the index the creature is about to get; the room id is looked up in resolve().
      creature_rooms.push_back({w.creatures.size(), f[2], line_number});
      w.creatures.push_back(c);
    } else if (key == "companion") {
      if (!need_fields(f, 6, "companion <full|short> <hp> <mana> <move> <name>")) return;
      companion_kind c;
      if (f[1] != "full" && f[1] != "short") return error("companion row must be 'full' or 'short'");
      c.short_row = f[1] == "short";
      if (!parse_number(f[2], 1, 100000, c.hp) || !parse_number(f[3], 0, 100000, c.mana) ||
          !parse_number(f[4], 1, 100000, c.move))
        return error("companion numbers out of range");
      c.name = f[5];
      for (char ch : c.name)
        if (!std::isalpha(static_cast<unsigned char>(ch))) return error("companion names are letters only");
      // f[5] is the whole name, and a sixth word is refused rather than joined.
      if (f.size() > 6) return error("companion names are one word");
      if (w.companions.size() >= 8) return error("at most 8 companions");
      w.companions.push_back(c);
    } else if (key == "voice") {
      if (!need_fields(f, 4, "voice <channel> <speaker> <text>")) return;
      channel_voice v{f[1], f[2], rest_after(text, 3)};
      if (v.channel.size() > 39) return error("channel names are at most 39 characters");
      if (!check_text(v.channel, "the channel") || !check_text(v.speaker, "the speaker") ||
          !check_text(v.text, "the text"))
        return;
      if (w.voices.size() >= 200) return error("at most 200 voices");
      w.voices.push_back(v);
    } else {
      error("unknown keyword '" + key.substr(0, 40) + "'");
    }
  }

  void room_line(const std::vector<std::string>& f) {
    // Checks run in a fixed order and the first failure returns. current_room changes only after
    // every check passes, so after a failed room line, detail lines below it go to the previous
    // room; the counted error still rejects the world.
    if (!need_fields(f, 6, "room <id> <x> <y> <z> <terrain> [flags]")) return;
    room r;
    r.id = f[1];
    r.line = line_number;
    if (!valid_id(r.id)) return error("bad room id '" + f[1] + "'");
    if (room_ids.count(r.id)) return error("room '" + r.id + "' declared twice");
    if (!parse_number(f[2], -100000, 100000, r.x) || !parse_number(f[3], -100000, 100000, r.y) ||
        !parse_number(f[4], -100, 100, r.z))
      return error("room coordinates out of range");
    r.terrain = -1;
    for (size_t i = 0; i < w.terrains.size(); ++i)
      if (w.terrains[i].name == f[5]) r.terrain = static_cast<int>(i);
    if (r.terrain < 0) return error("unknown terrain '" + f[5] + "'");
    // Every word after the terrain must be a flag name; a repeated flag only sets its bit again.
    for (size_t i = 6; i < f.size(); ++i) {
      static const std::pair<const char*, room_flag> names[] = {
          {"road", room_road}, {"trail", room_trail}, {"star", room_star},
          {"indoors", room_indoors}, {"covered", room_covered}, {"safe", room_safe}};
      bool known = false;
      for (const auto& [name, bit] : names)
        if (f[i] == name) {
          r.flags |= bit;
          known = true;
        }
      if (!known) return error("unknown room flag '" + f[i] + "'");
    }
    if (current_area < 0) return error("a room needs an area above it");
    r.area = current_area;
    if (w.rooms.size() >= max_world_rooms) return error("too many rooms");
    auto key = std::make_tuple(r.x, r.y, r.z);
    if (positions.count(key))
      return error("room '" + r.id + "' has the same place as room '" + w.rooms[positions[key]].id + "'");
    // Hashes the id bytes with the 32-bit multiply-xor scheme, then maps the hash to 1..62: a
    // remainder of 0 gives seed 1 and 61 gives 62. The seed depends only on the id, so it stays
    // the same across loads whatever the room order.
    uint32_t hash = 2166136261u;
    for (char c : r.id) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    r.seed = static_cast<int>(hash % 62) + 1;
    // The title defaults to the id until a title line replaces it.
    r.title = r.id;
    positions[key] = static_cast<int>(w.rooms.size());
    room_ids[r.id] = static_cast<int>(w.rooms.size());
    current_room = static_cast<int>(w.rooms.size());
    w.rooms.push_back(r);
  }

  // Cross references can point forward, so they are checked once the whole file is read.
  void resolve() {
    for (const auto& e : exits) {
      auto it = room_ids.find(e.target);
      if (it == room_ids.end()) {
        error_at(e.line, "exit to unknown room '" + e.target + "'");
        continue;
      }
      room& from = w.rooms[e.room];
      const room& to = w.rooms[it->second];
      const direction_info& d = directions[e.dir];
      // An exit must reach the room exactly one step away. For example, from (3,5,0) an east exit
      // (dx +1) must target (4,5,0); anything else is refused.
      bool adjacent = to.x == from.x + d.dx && to.y == from.y + d.dy && to.z == from.z + d.dz;
      if (!adjacent) {
        error_at(e.line, "exit " + std::string(d.name) + " from '" + from.id + "' does not lead to the next place in that direction");
        continue;
      }
      // Only the declaring side gets the exit; the way back needs its own exit line.
      from.exits[e.dir].target = it->second;
    }
    for (const auto& d : doors) {
      room& r = w.rooms[d.room];
      // Doors are checked after all exits, so a door line placed before its exit line in the same
      // room still finds the exit.
      if (r.exits[d.dir].target < 0) {
        error_at(d.line, std::string("door ") + directions[d.dir].name + " without an exit there");
        continue;
      }
      r.exits[d.dir].door_name = d.name;
      // A door is one object seen from both sides.
      room& other = w.rooms[r.exits[d.dir].target];
      int back = directions[d.dir].reverse;
      // Copies the name to the far side only when that room's reverse exit leads back here and has
      // no door of its own. Example: a door north from A to B names B's south exit if it targets
      // A.
      if (other.exits[back].target == d.room && other.exits[back].door_name.empty())
        other.exits[back].door_name = d.name;
    }
    for (const auto& c : creature_rooms) {
      auto it = room_ids.find(c.room);
      if (it == room_ids.end())
        error_at(c.line, "creature in unknown room '" + c.room + "'");
      else
        w.creatures[c.index].room = it->second;
    }
    for (auto& r : w.rooms)
      if (r.out_direction >= 0 && r.exits[r.out_direction].target < 0)
        error_at(r.line, "'out' points to a direction without an exit");
    // These errors have no line of their own, so they cite the last line read.
    if (w.rooms.empty()) error_at(line_number, "the world has no rooms");
    if (start_id.empty()) {
      error_at(line_number, "no start room given");
    } else {
      auto it = room_ids.find(start_id);
      if (it == room_ids.end())
        error_at(start_line, "start room '" + start_id + "' is unknown");
      else
        w.start_room = it->second;
    }
  }
};

}  // namespace

// dir must be in 0..direction_count-1; the table is indexed directly.
const direction_info& direction_of(int dir) { return directions[dir]; }

int parse_direction(const std::string& word) {
  // Checks the full name, the short form and the button word in table order. For example "nwest"
  // gives 7 (northwest) and "u" gives 8 (up).
  for (int i = 0; i < direction_count; ++i)
    if (word == directions[i].name || word == directions[i].short_name || word == directions[i].button_word)
      return i;
  return -1;
}

// Uses room_ids, which parse_world fills only when the world loaded without error.
int world_data::find_room(const std::string& id) const {
  auto it = room_ids.find(id);
  return it == room_ids.end() ? -1 : it->second;
}

int world_data::room_at(int x, int y, int z) const {
  auto it = room_places.find(std::make_tuple(x, y, z));
  return it == room_places.end() ? -1 : it->second;
}

int parse_world(std::string_view text, world_data& out, std::string& errors) {
  // Parses into a local world, so out keeps its old contents when any error is found.
  world_data w;
  errors.clear();
  parser p(w, errors);
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline still counts. A trailing newline ends the loop with pos at the
    // end, adding no empty line.
    if (end == std::string_view::npos) end = text.size();
    ++p.line_number;
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    // Strips one carriage return, so CRLF files parse like LF files.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // A line that is too long counts as an error and is skipped unparsed.
    if (raw.size() > max_world_line) {
      p.error("line longer than " + std::to_string(max_world_line) + " characters");
      continue;
    }
    std::string line(raw);
    for (char& c : line)
      if (c == '\t') c = ' ';
    p.line(line);
  }
  if (p.error_count == 0) p.resolve();
  // Example: 25 errors give 20 reported lines plus "(5 more errors)".
  if (p.error_count > static_cast<int>(max_reported_errors))
    errors += "(" + std::to_string(p.error_count - static_cast<int>(max_reported_errors)) + " more errors)\n";
  if (p.error_count) return 0;
  w.room_ids = std::move(p.room_ids);
  w.room_places = std::move(p.positions);
  out = std::move(w);
  return 1;
}

int load_world_file(const std::string& path, world_data& out, std::string& errors) {
  // Read in binary mode so the bytes reach the parser unchanged; parse_world handles the line
  // endings itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    errors = "cannot open world file '" + path + "'\n";
    return 0;
  }
  std::ostringstream content;
  content << in.rdbuf();
  std::string text = content.str();
  // The whole file has already been read by this point; the size limit only refuses to parse it.
  if (text.size() > 4 * 1024 * 1024) {
    errors = "world file '" + path + "' is larger than 4 MiB\n";
    return 0;
  }
  return parse_world(text, out, errors);
}

}  // namespace world
