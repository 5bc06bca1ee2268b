/*
 * Maps window pixels to line and offset positions, and collects the text between two positions.
 * Floor division keeps rows above or below the window distinct before the line is clamped to
 * 0..current_line. selected_text joins lines with CRLF only where a line ended in a hard break.
 */
#include "client/display/selection_geometry.h"

#include <algorithm>

#include "core/log.h"

namespace {

// Rounds toward minus infinity: floor_divide(-1, 16) is -1, where -1/16 is 0, so a pixel just
// above y = 0 falls on the row above.
int floor_divide(int a, int b) {
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool line_exists(const krel_textctrl_model& model, int line) {
  return line >= 0 && size_t(line) < model.render_line_count();
}

// Characters [from, to] of a line's text, both limited to the text.
std::string characters(const std::string& text, int from, int to) {
  from = std::max(from, 0);
  // For empty text, to becomes -1 and the result is empty.
  to = std::min(to, int(text.size()) - 1);
  if (to < from) return std::string();
  return text.substr(size_t(from), size_t(to - from + 1));
}

}  // namespace

krel_text_position translate_xy_to_line_and_offset(const krel_textctrl_model& model, int x, int y) {
  const int h = std::max(model.line_height(), 1);
  const int H = model.client_height();
  int line;
  if (model.top_anchored) line = std::max(model.view_line(), 0) + floor_divide(y, h);
  else line = model.line_at_row(-floor_divide(y - (H - h), h));  // row 0 at the bottom; split-aware
  line = std::clamp(line, 0, std::max(model.current_line(), 0));
  if (!line_exists(model, line)) {
    if (line != 0 && debug_level > 1)
      log_printf("Error in krel_textctrl::translate_xy_to_line_and_offset(), null line %d\n", line);
    // The fallback is offset 0 of the current line.
    return {model.current_line(), 0};
  }
  const std::string text = model.line_text(line);
  const int target = std::max(x, 0);
  int width = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    width += model.char_width((unsigned char)text[i]);
    if (width >= target) return {line, int(i)};
  }
  return {line, int(text.size())};
}

bool selected_text(const krel_textctrl_model& model, krel_text_position start, krel_text_position end,
                   std::string& text) {
  text.clear();
  auto missing = [&](int line) {
    if (debug_level > 1) log_printf("Error in copy_selection_to_clipboard(), line %d NULL.\n", line);
    text.clear();
    return false;
  };
  if (!line_exists(model, start.line)) return missing(start.line);
  if (start.line == end.line) {
    text = characters(model.line_text(start.line), start.offset, end.offset);
    return true;
  }
  std::string first = model.line_text(start.line);
  // The first line contributes from start.offset to its end, and the last line from 0 to
  // end.offset.
  text = characters(first, start.offset, int(first.size()) - 1);
  if (model.line_hard_break(start.line)) text += "\r\n";
  for (int line = start.line + 1; line < end.line; ++line) {
    if (!line_exists(model, line)) return missing(line);
    text += model.line_text(line);
    if (model.line_hard_break(line)) text += "\r\n";
  }
  if (!line_exists(model, end.line)) return missing(end.line);
  text += characters(model.line_text(end.line), 0, end.offset);
  return true;
}
