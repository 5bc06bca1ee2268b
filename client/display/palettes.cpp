/*
 * Holds four fixed 24-colour palettes and picks one by display mode, falling back to palette 0
 * outside 0..3. A 256-entry slot table, built once at static initialisation, turns a colour code
 * into its row. The attribute flags then pick dim, normal or bright within that row.
 */
#include "client/display/palettes.h"

namespace {

constexpr krel_rgb h(unsigned v) { return krel_rgb::from_hex(v); }

// Each palette is seven colours by dim, normal and bright, then the default colour's three. Modes
// 2 and 3 differ only in the white and default entries, where normal and bright are swapped.
const ansi_palette palettes[4] = {
    {{h(0x606060), h(0xa0a0a0), h(0xffffff), h(0x550000), h(0xaa0000), h(0xff5555), h(0x774000), h(0xaa8800),
      h(0xffff55), h(0x005500), h(0x00aa00), h(0x55ff55), h(0x008060), h(0x0080aa), h(0x40ffff), h(0x000088),
      h(0x0000cc), h(0x5050ff), h(0x550088), h(0xaa00cc), h(0xff40ff), h(0x606060), h(0xa0a0a0), h(0xffffff)}},
    {{h(0x404040), h(0xcccccc), h(0xffffff), h(0x800000), h(0xcc0000), h(0xff8080), h(0x808000), h(0xcccc00),
      h(0xffff80), h(0x008000), h(0x00cc00), h(0x80ff80), h(0x008080), h(0x00cccc), h(0x80ffff), h(0x000080),
      h(0x0000cc), h(0x8080ff), h(0x800080), h(0xcc00cc), h(0xff80ff), h(0x404040), h(0xcccccc), h(0xffffff)}},
    {{h(0x404040), h(0x808080), h(0xffffff), h(0x400000), h(0x800000), h(0xff0000), h(0x404000), h(0x808000),
      h(0xffff00), h(0x008000), h(0x00b300), h(0x00ff00), h(0x004040), h(0x008080), h(0x00ffff), h(0x000040),
      h(0x000080), h(0x0000ff), h(0x400040), h(0x800080), h(0xff00ff), h(0x404040), h(0x808080), h(0xffffff)}},
    {{h(0x404040), h(0xffffff), h(0x808080), h(0x400000), h(0x800000), h(0xff0000), h(0x404000), h(0x808000),
      h(0xffff00), h(0x008000), h(0x00b300), h(0x00ff00), h(0x004040), h(0x008080), h(0x00ffff), h(0x000040),
      h(0x000080), h(0x0000ff), h(0x400040), h(0x800080), h(0xff00ff), h(0x404040), h(0xffffff), h(0x808080)}},
};

}  // namespace

// A mode outside 0..3 selects palette 0 instead of indexing past the array.
const ansi_palette& palette_for_mode(int mode) { return palettes[(mode >= 0 && mode < 4) ? mode : 0]; }

const char* palette_mode_name(int mode) {
  static const char* const names[] = {"default", "bright", "ZMud-style", "GMud-style"};
  return names[(mode >= 0 && mode < 4) ? mode : 0];
}

namespace {

// Palette slot of each colour code (white, red, yellow, green, cyan, blue, purple, default), -1
// for codes that are not colours.
struct slot_table {
  // Indexed by the code byte. The codes map to palette order, so '3' goes to slot 2 and '2' to
  // slot 3.
  signed char slot[256];
  slot_table() {
    for (auto& s : slot) s = -1;
    slot[static_cast<unsigned char>('7')] = 0;
    slot[static_cast<unsigned char>('1')] = 1;
    slot[static_cast<unsigned char>('3')] = 2;
    slot[static_cast<unsigned char>('2')] = 3;
    slot[static_cast<unsigned char>('6')] = 4;
    slot[static_cast<unsigned char>('4')] = 5;
    slot[static_cast<unsigned char>('5')] = 6;
    // Code 0 selects the default colour, the last row.
    slot[0] = 7;
  }
};
// Its constructor fills the table once, before any lookup can use it.
const slot_table slots;

}  // namespace

bool palette_lookup(const ansi_palette& palette, int color_code, int attribute_flags, krel_rgb* out) {
  // Rejects codes outside 0..255 and bytes with no slot.
  if (color_code < 0 || color_code > 255 || slots.slot[color_code] < 0) return false;
  // The flags must equal 4 or 8 exactly; any other combination counts as normal. Code '1' with
  // flags 4 reads index 1*3+2 = 5.
  int intensity = attribute_flags == 4 ? 2 : (attribute_flags == 8 ? 0 : 1);
  *out = palette.colour[slots.slot[color_code] * 3 + intensity];
  return true;
}
