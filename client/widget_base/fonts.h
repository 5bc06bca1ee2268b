// The two process-wide fonts, each a 9-point fixed-pitch font rendered into glyph bitmaps on
// first use: the button font (buttons, status widgets, labels) and the text font (scrollbacks and
// the command line). Changing one re-renders its glyphs and tells every embedded window.
#pragma once

#include <string>

#include "client/drawing/glyph_font.h"

using krel_font = krel_prerendered_font;

krel_font& button_font();
krel_font& text_font();
void set_button_font_size(int points);
void set_text_font_size(int points);
// A face and size; a face the toolkit does not have leaves the fixed-pitch family. The text font
// takes fixed-pitch faces only: the scrollback's columns and selection assume equal widths.
void set_button_font(const std::string& face, int points);
void set_text_font(const std::string& face, int points);
void set_compact(bool compact);
