// A map text from the server, whatever its bytes: parsed into the grid, applied to a logged-in
// map (every layer drawn from whatever terrain, marks, seeds and codes it holds), queued behind
// itself and animated until it settles. The first byte picks the zoom. Parsing the same text
// twice must give the same grid, and the grid's diagonal codes only ever hold six bits each.
#include <cstdint>
#include <cstdlib>

#include "client/widgets/automap/automap_state.h"
#include "client/widgets/automap/map_painter.h"
#include "client/widgets/automap/terrain_table.h"
#include "core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  debug_level = 0;
  if (size == 0) return 0;
  const int zoom = 5 + 2 * (data[0] % 4);
  const char* text = reinterpret_cast<const char*>(data + 1);
  const int length = static_cast<int>(size - 1);

  automap_grid first, second;
  map_text_result a = parse_map_text(text, length, first);
  map_text_result b = parse_map_text(text, length, second);
  if (!(first == second) || a.bogus.size() != b.bogus.size()) std::abort();
  if (a.bogus.size() > 58) std::abort();  // at most one per row
  for (int y = 0; y < automap::grid_size; y += 2)
    for (int x = 0; x < automap::grid_size; x += 2)
      if (first.at(x, y).code & ~0x3f003f) std::abort();

  automap_state map(zoom);
  const terrain_table_entry entries[] = {{0x808080, 0, 0, 0}, {0x20a020, 0, 0x30b030, 0x108010}};
  map.terrain().replace(entries, 2);
  map.logged_in = [] { return true; };
  map.random_1_to_3 = [] { return 2; };
  map.queue_socket_data(text, length);
  map.queue_socket_data(text, length);
  map.wall_bump(data[0] % 9);
  for (int tick = 0; tick < 200 && map.animation_running(); ++tick) map.animation_step();
  if (map.queued_maps() != 0) std::abort();
  krel_bitmap view(map.view_size(), map.view_size());
  krel_glyph_font no_glyphs;
  map.pointer_entered();
  paint_automap_view(map, view, no_glyphs);
  return 0;
}
