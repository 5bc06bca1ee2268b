// Builds the map text the client's map draws after every move: an 11 by 11 block of rooms
// around the player with the edges and diagonals between them, a leading slide code and an
// optional trailing flash code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/world_data.h"

namespace world {

// Per-player state of the doors: bit d of entry r is set while the door in direction d of
// room r stands open. An empty vector means every door is closed.
using door_states = std::vector<uint16_t>;

bool door_is_open(const door_states& doors, int room, int dir);
void set_door(const world_data& w, door_states& doors, int room, int dir, bool open);

// slide_direction: 0..7 slides the new map in from that direction; -1 for no slide.
// flash: 0 none, 1 growing squares, 2 shrinking squares.
std::string build_map_text(const world_data& w, int room, const door_states& doors,
                           int slide_direction, int flash);

// The exit mask of the "dirs" event: bit per direction with an exit, doors or not.
int exit_mask(const world_data& w, int room);

}  // namespace world
