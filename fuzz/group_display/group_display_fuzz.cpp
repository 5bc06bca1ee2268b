// Any bytes as a "group" update: parsed, measured and drawn in both placements and styles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/widgets/group_display/group_model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto font = make_block_font(7, 13);
  const std::string text(reinterpret_cast<const char*>(data), size);
  krel_group_model model;
  model.set_font(*font);
  model.update_group(text.c_str());
  const int height = model.required_height();
  // A name never runs over its line, and every row lies inside the height the display asks for.
  for (const auto& m : model.members())
    if (m.name.find('\n') != std::string::npos || m.style < 0 || m.style > 2) std::abort();
  for (const auto& row : model.rows())
    if (row.y < 1 || row.y + row.height >= height) std::abort();
  if (height > 4000) return 0;
  krel_bitmap bitmap(size % 200 + 1, height);
  krel_group_look look;
  look.vertical = size % 2 == 0;
  look.placement = size % 3 == 0 ? group_placement::docked : group_placement::own_area;
  look.inverted_bars = size % 5 != 0;
  model.render(bitmap, *font, look);
  model.tooltip_at(static_cast<int>(size % 50));
  return 0;
}
