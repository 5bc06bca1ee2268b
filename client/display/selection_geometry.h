// Where the pointer is in a scrollback's text, and which text a selection covers. Positions are a
// display line index and a character offset within that display line.
#pragma once

#include <string>

#include "client/display/textctrl_model.h"

struct krel_text_position {
  int line = 0;
  int offset = 0;
  friend bool operator==(const krel_text_position&, const krel_text_position&) = default;
};

// Document order: by line, then by offset.
inline bool position_before(const krel_text_position& a, const krel_text_position& b) {
  return a.line < b.line || (a.line == b.line && a.offset < b.offset);
}

// Window pixel (x, y) to the character under it. The row comes from the view (bottom- or
// top-anchored), limited to the existing lines; the offset is the first character whose running
// width from x = 0 reaches x, or the line's length when none does.
krel_text_position translate_xy_to_line_and_offset(const krel_textctrl_model& model, int x, int y);

// The text from start to end (end offset inclusive). Lines that wrapping broke are joined without
// a separator; a line that ended in a line feed adds "\r\n". Returns false (and logs) when a line
// on the way does not exist; text is then left empty.
bool selected_text(const krel_textctrl_model& model, krel_text_position start, krel_text_position end,
                   std::string& text);
