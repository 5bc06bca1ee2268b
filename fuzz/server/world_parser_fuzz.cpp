// Any bytes as a world file: the parser must report or accept, and an accepted world must
// give well-formed map text for its rooms.
#include <cstdint>
#include <string>
#include <string_view>

#include "server/map_text.h"
#include "server/world_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  world::world_data w;
  std::string errors;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!world::parse_world(text, w, errors)) {
    if (errors.empty()) __builtin_trap();
    return 0;
  }
  if (w.start_room < 0 || static_cast<size_t>(w.start_room) >= w.rooms.size()) __builtin_trap();
  world::door_states doors;
  for (size_t r = 0; r < w.rooms.size() && r < 16; ++r) {
    std::string map = world::build_map_text(w, static_cast<int>(r), doors, static_cast<int>(r % 9) - 1, 0);
    if (map.find(';') != std::string::npos || map.size() > 4079) __builtin_trap();
    (void)world::exit_mask(w, static_cast<int>(r));
  }
  return 0;
}
