#include "server/map_text.h"

namespace world {

namespace {

// Edge and diagonal codes the map understands.
constexpr int edge_open = 0;
constexpr int edge_open_door = 2;
constexpr int edge_closed_door = 3;
constexpr int edge_wall = 4;

// Room marker flags.
constexpr int mark_star = 1;
constexpr int mark_road = 2;
constexpr int mark_trail = 4;
constexpr int mark_up = 8;
constexpr int mark_down = 16;

char code_char(int value) { return static_cast<char>(64 + value); }

struct map_builder {
  const world_data& w;
  const door_states& doors;
  int centre_x, centre_y, z;
  // Every cell the sections below ask for: odd map coordinates -1 to 23, one room lookup each
  // instead of one per edge, diagonal and room that touches it.
  static constexpr int span = 13;
  int rooms_near[span][span];

  void look_up_rooms() {
    for (int gy = 0; gy < span; ++gy)
      for (int gx = 0; gx < span; ++gx)
        rooms_near[gy][gx] = w.room_at(centre_x + gx - span / 2, centre_y + gy - span / 2, z);
  }

  // Room at map cell (odd x and odd y, from -1 to 23), or -1.
  int room_at_cell(int cx, int cy) const { return rooms_near[(cy + 1) / 2][(cx + 1) / 2]; }

  // Code of the passage between rooms a and b, a leaving by direction dir.
  int passage_code(int a, int b, int dir) const {
    if (a < 0 && b < 0) return edge_open;
    if (a < 0 || b < 0) return edge_wall;
    int back = direction_of(dir).reverse;
    const room& ra = w.rooms[a];
    const room& rb = w.rooms[b];
    int from = -1, way = -1;
    if (ra.exits[dir].target == b) {
      from = a;
      way = dir;
    } else if (rb.exits[back].target == a) {
      from = b;
      way = back;
    }
    if (from < 0) return edge_wall;
    if (w.rooms[from].exits[way].door_name.empty()) return edge_open;
    return door_is_open(doors, from, way) ? edge_open_door : edge_closed_door;
  }

  // Diagonals where there is no passage count as closed, so walls join up across corners.
  int diagonal_code(int a, int b, int dir) const {
    if (a < 0 || b < 0) return edge_wall;
    return passage_code(a, b, dir);
  }

  std::string build(int slide, int flash) const {
    std::string out;
    out.reserve(1200);
    out += (slide >= 0 && slide < 8) ? static_cast<char>('A' + slide) : '@';
    // Section 1: horizontal edges, rows at even y, columns at odd x.
    for (int y = 0; y <= 22; y += 2) {
      for (int x = 1; x <= 21; x += 2)
        out += code_char(passage_code(room_at_cell(x, y - 1), room_at_cell(x, y + 1), dir_south));
      out += '\n';
    }
    // Section 2: vertical edges, rows at odd y, columns at even x.
    for (int y = 1; y <= 21; y += 2) {
      for (int x = 0; x <= 22; x += 2)
        out += code_char(passage_code(room_at_cell(x - 1, y), room_at_cell(x + 1, y), dir_east));
      out += '\n';
    }
    // Sections 2a and 2b: the two diagonals of every corner.
    for (int pass = 0; pass < 2; ++pass) {
      for (int y = 0; y <= 22; y += 2) {
        for (int x = 0; x <= 22; x += 2) {
          int code = pass == 0 ? diagonal_code(room_at_cell(x - 1, y - 1), room_at_cell(x + 1, y + 1), dir_southeast)
                             : diagonal_code(room_at_cell(x + 1, y - 1), room_at_cell(x - 1, y + 1), dir_southwest);
          out += code_char(code);
        }
        out += '\n';
      }
    }
    // Section 3: rooms, four characters each: terrain, marks, seed, spare.
    for (int y = 1; y <= 21; y += 2) {
      for (int x = 1; x <= 21; x += 2) {
        int r = room_at_cell(x, y);
        if (r < 0) {
          out += "@@@@";
          continue;
        }
        const room& rm = w.rooms[r];
        int marks = 0;
        if (rm.flags & room_star) marks |= mark_star;
        if (rm.flags & room_road) marks |= mark_road;
        if (rm.flags & room_trail) marks |= mark_trail;
        if (rm.exits[dir_up].target >= 0) marks |= mark_up;
        if (rm.exits[dir_down].target >= 0) marks |= mark_down;
        out += code_char(rm.terrain);
        out += code_char(marks);
        out += code_char(rm.seed);
        out += code_char(0);
      }
      out += '\n';
    }
    if (flash == 1) out += 'A';
    if (flash == 2) out += 'B';
    return out;
  }
};

}  // namespace

bool door_is_open(const door_states& doors, int room, int dir) {
  return room >= 0 && static_cast<size_t>(room) < doors.size() && (doors[room] >> dir) & 1;
}

void set_door(const world_data& w, door_states& doors, int room, int dir, bool open) {
  if (doors.size() < w.rooms.size()) doors.resize(w.rooms.size(), 0);
  auto apply = [&](int r, int d) {
    if (open)
      doors[r] |= static_cast<uint16_t>(1u << d);
    else
      doors[r] &= static_cast<uint16_t>(~(1u << d));
  };
  apply(room, dir);
  int other = w.rooms[room].exits[dir].target;
  int back = direction_of(dir).reverse;
  if (other >= 0 && w.rooms[other].exits[back].target == room) apply(other, back);
}

std::string build_map_text(const world_data& w, int room, const door_states& doors, int slide_direction, int flash) {
  const struct room& r = w.rooms[room];
  map_builder b{w, doors, r.x, r.y, r.z, {}};
  b.look_up_rooms();
  return b.build(slide_direction, flash);
}

int exit_mask(const world_data& w, int room) {
  int mask = 0;
  for (int d = 0; d < direction_count; ++d)
    if (w.rooms[room].exits[d].target >= 0) mask |= direction_of(d).exit_bit;
  return mask;
}

}  // namespace world
