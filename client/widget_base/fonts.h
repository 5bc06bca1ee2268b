// Changing a look's fonts: each call re-renders the glyphs of the font it changes (when it did
// change) and tells every embedded window.
#pragma once

#include <string>

#include "client/widget_base/widget_look.h"

// A face and size; a face the toolkit does not have leaves the fixed-pitch family. The text font
// takes fixed-pitch faces only: the scrollback's columns and selection assume equal widths.
void set_button_font(widget_look& look, const std::string& face, int points);
void set_text_font(widget_look& look, const std::string& face, int points);
void set_text_font_size(widget_look& look, int points);
void set_compact(widget_look& look, bool compact);
