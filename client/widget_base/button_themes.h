// Button colour themes (21 colours each) and the pictures of a labelled button drawn from them.
#pragma once

#include "client/drawing/glyph_font.h"

struct krel_button_theme {
  const char* name;
  int index;
  krel_rgb colour[21];
};

// The theme with that index, or null.
const krel_button_theme* find_button_theme(int index);

// The five pictures of a button.
enum krel_button_picture { picture_normal, picture_normal_hover, picture_on, picture_on_hover, picture_disabled };

// Draws one picture over the whole bitmap: face, bevel (raised or sunken), optional outline and the
// label cut to what fits, centred.
void draw_button_picture(krel_bitmap& bitmap, const krel_button_theme& theme, krel_button_picture picture, bool lit,
                         bool toggle, const char* label, const krel_prerendered_font& font);
// A theme's face, outline (or none) and text colours for a picture.
struct krel_button_colours {
  krel_rgb face;
  bool has_outline;
  krel_rgb outline;
  krel_rgb text;
  bool raised;
};
krel_button_colours button_picture_colours(const krel_button_theme& theme, krel_button_picture picture, bool lit,
                                           bool toggle);
