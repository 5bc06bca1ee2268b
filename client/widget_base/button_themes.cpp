/*
 * Keeps a fixed table of button colour themes and draws a button's pictures from one of them. A
 * theme is looked up by its index field, not by its position, and the indices have gaps (2, then
 * 40). button_picture_colours maps a picture and its lit or toggle state onto slots of the theme's
 * 21 colours. draw_button_picture paints the face, a bevel shaded from the face colour, an
 * optional outline and the centred label. A caller finds a theme once, then draws each of the five
 * pictures into its own bitmap.
 */
#include "client/widget_base/button_themes.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Fills colour slots in list order; each entry below lists exactly 21 values, matching the array
// size.
constexpr krel_button_theme make(const char* name, int index, std::initializer_list<uint32_t> colours) {
  krel_button_theme t{name, index, {}};
  int i = 0;
  for (uint32_t c : colours) t.colour[i++] = krel_rgb::from_hex(c);
  return t;
}

constexpr krel_button_theme themes[] = {
    make("yellow", 0, {0xc0c000, 0x606060, 0xffffff, 0xc0c000, 0x404040, 0xffffff, 0x303030, 0xffffff, 0xffff00,
                       0x404040, 0xffffff, 0x808000, 0x303030, 0xc0c0c0, 0x303030, 0xffffff, 0xc0c000, 0x202020,
                       0xffffff, 0x202020, 0x606060}),
    make("blue", 1, {0x3030c0, 0x000050, 0xffff00, 0x3030c0, 0x000040, 0xffff00, 0x000030, 0xffff00, 0x4040ff,
                     0x000040, 0xffff00, 0x000080, 0x000030, 0xc0c0c0, 0x000030, 0xffff00, 0x0000c0, 0x000020,
                     0xffff00, 0x000020, 0x606060}),
    make("red", 2, {0xc00000, 0x500000, 0xffffff, 0x606060, 0x400000, 0xffffff, 0x300000, 0xffffff, 0x808080,
                    0x400000, 0xffffff, 0x404040, 0x300000, 0xc0c0c0, 0x300000, 0xffffff, 0x606060, 0x200000,
                    0xffffff, 0x200000, 0x606060}),
    make("brown", 40, {0xa06040, 0x503020, 0xffffff, 0x606060, 0x403020, 0xffffff, 0x302010, 0xffffff, 0x808080,
                       0x403020, 0xffffff, 0x404040, 0x302010, 0xc0c0c0, 0x302010, 0xffffff, 0x606060, 0x201810,
                       0xffffff, 0x201810, 0x606060}),
    make("ygreen", 50, {0x90c000, 0x486000, 0xffffff, 0x90c000, 0x304000, 0xffffff, 0x203000, 0xffffff, 0xc0ff00,
                        0x304000, 0xffffff, 0x608000, 0x203000, 0xc0c0c0, 0x203000, 0xffffff, 0x90c000, 0x102000,
                        0xffffff, 0x102000, 0x606060}),
    make("green", 60, {0x00c000, 0x005000, 0xffffff, 0x306030, 0x004000, 0xffffff, 0x003000, 0xffffff, 0x408040,
                       0x004000, 0xffffff, 0x204020, 0x003000, 0xc0c0c0, 0x003000, 0xffffff, 0x306030, 0x002000,
                       0xffffff, 0x002000, 0x606060}),
    make("cyan", 70, {0x3090c0, 0x004050, 0xffffff, 0x3090c0, 0x003040, 0xffffff, 0x002030, 0xffffff, 0x40c0ff,
                      0x003040, 0xffffff, 0x006080, 0x002030, 0xc0c0c0, 0x002030, 0xffffff, 0x0090c0, 0x001820,
                      0xffffff, 0x001820, 0x606060}),
    make("purple", 80, {0xc060c0, 0x500050, 0xffffff, 0x603060, 0x400040, 0xffffff, 0x300030, 0xffffff, 0x804080,
                        0x400040, 0xffffff, 0x402040, 0x300030, 0xc0c0c0, 0x300030, 0xffffff, 0x603060, 0x200020,
                        0xffffff, 0x200020, 0x606060}),
    make("grey", 90, {0xc0c0c0, 0x505050, 0xffffff, 0x808080, 0x404040, 0xffffff, 0x303030, 0xffffff, 0x808080,
                      0x404040, 0xffffff, 0x404040, 0x202020, 0xc0c0c0, 0x303030, 0xffffff, 0x606060, 0x202020,
                      0xffffff, 0x202020, 0x606060}),
};

}  // namespace

// Linear search; returns the first theme whose index matches, or null for an unknown index.
const krel_button_theme* find_button_theme(int index) {
  for (const krel_button_theme& theme : themes)
    if (theme.index == index) return &theme;
  return nullptr;
}

krel_button_colours button_picture_colours(const krel_button_theme& t, krel_button_picture picture, bool lit,
                                           bool toggle) {
  // Slot use: normal is 1/2 lit or 6/7 unlit; hover adds outline 3 or 8 with face 4/5 or 9/10; on
  // is 12/13, or 14/15 for a toggle; on-hover outlines with 11 or 16; disabled is 19/20. Only the
  // normal, hover and disabled pictures are raised; on and on-hover are sunken.
  const krel_rgb* c = t.colour;
  switch (picture) {
    case picture_normal:
      return lit ? krel_button_colours{c[1], false, {}, c[2], true} : krel_button_colours{c[6], false, {}, c[7], true};
    case picture_normal_hover:
      return lit ? krel_button_colours{c[4], true, c[3], c[5], true} : krel_button_colours{c[9], true, c[8], c[10], true};
    case picture_on:
      return toggle ? krel_button_colours{c[14], false, {}, c[15], false}
                    : krel_button_colours{c[12], false, {}, c[13], false};
    case picture_on_hover:
      return toggle ? krel_button_colours{c[17], true, c[16], c[18], false}
                    : krel_button_colours{c[12], true, c[11], c[13], false};
    case picture_disabled:
    // Any value outside the enum gets the disabled colours.
    default:
      return krel_button_colours{c[19], false, {}, c[20], true};
  }
}

void draw_button_picture(krel_bitmap& b, const krel_button_theme& theme, krel_button_picture picture, bool lit,
                         bool toggle, const char* label, const krel_prerendered_font& font) {
  krel_button_colours k = button_picture_colours(theme, picture, lit, toggle);
  const int w = b.width(), h = b.height();
  b.Clear(k.face);
  // Each channel is raised by (3c + 96) / 2 and capped at 255: 64 becomes 144, and 200 gives 348,
  // which is capped to 255. dark halves the channel, so 64 becomes 32.
  krel_rgb light(std::min((3 * k.face.red + 96) / 2, 255), std::min((3 * k.face.green + 96) / 2, 255),
                 std::min((3 * k.face.blue + 96) / 2, 255));
  krel_rgb dark(k.face.red / 2, k.face.green / 2, k.face.blue / 2);
  // A raised button is lit at the top left; a sunken one swaps the two shades.
  krel_rgb top_left = k.raised ? light : dark, bottom_right = k.raised ? dark : light;
  // Two-pixel bevel; the inner line of each side is inset by one pixel.
  b.DrawLine(0, 0, w - 1, 0, top_left);
  b.DrawLine(0, 0, 0, h - 1, top_left);
  b.DrawLine(1, 1, w - 2, 1, top_left);
  b.DrawLine(1, 1, 1, h - 2, top_left);
  b.DrawLine(w - 1, 0, w - 1, h - 1, bottom_right);
  b.DrawLine(0, h - 1, w - 1, h - 1, bottom_right);
  b.DrawLine(w - 2, 1, w - 2, h - 2, bottom_right);
  b.DrawLine(1, h - 2, w - 2, h - 2, bottom_right);
  // The outline repaints only the outer ring of the bevel; the inner bevel line stays.
  if (k.has_outline) {
    b.DrawLine(0, 0, w - 1, 0, k.outline);
    b.DrawLine(0, h - 1, w - 1, h - 1, k.outline);
    b.DrawLine(0, 0, 0, h - 1, k.outline);
    b.DrawLine(w - 1, 0, w - 1, h - 1, k.outline);
  }
  if (!label || !*label) return;
  std::string text;
  int width = 0, height = 0;
  // The label stops at 254 characters or at the first character that would pass w - 2 pixels. Each
  // byte is measured with its top bit cleared (0xe9 as 0x69), but the original byte is kept in the
  // text.
  for (const char* p = label; *p && text.size() < 254; ++p) {
    krel_text_extent e = font.char_size((unsigned char)*p & 127);
    if (width + e.width > w - 2) break;
    width += e.width;
    if (e.height) height = e.height;
    text += *p;
  }
  // Centred in both axes: a bitmap 80 wide with a 50-pixel label starts the text at x = 15.
  b.DrawTextTransparent(font.glyphs(), text.c_str(), (w - width) / 2, (h - height) / 2, k.text);
}
