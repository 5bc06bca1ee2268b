// Painting the scrollback into its bitmap, and the inspection helpers that walk a display line.
#include <algorithm>
#include <cstdint>

#include "client/display/textctrl_model.h"
#include "core/log.h"

namespace {

// Calls emit(text, count, colour) for each piece of display line `line`, from its start up to
// the next line's start (or the end of the text).
template <typename Emit>
void walk_line(const krel_chunked_array<krel_textctrl_model::render_line>& lines,
               const krel_chunked_array<krel_textctrl_model::run>& runs, const krel_text_arena& arena, int line,
               Emit emit) {
  // An index outside the display lines emits nothing, so line_text gives an empty string and
  // line_pieces an empty vector.
  if (line < 0 || size_t(line) >= lines.size()) return;
  const auto& start = lines[line];
  // For the last display line the end stays at runs.size(), so the walk reads every remaining run
  // to its end.
  uint32_t end_run = uint32_t(runs.size()), end_offset = 0;
  if (size_t(line) + 1 < lines.size()) {
    end_run = lines[line + 1].run;
    end_offset = lines[line + 1].offset;
  }
  uint32_t offset = start.offset;
  // The walk covers the start run through end_run inclusive, and only the first run starts
  // mid-way. For example, a line at run 3 offset 5 whose next line starts at run 5 offset 2 emits
  // run 3 from 5 to its end, all of run 4, then run 5 up to offset 2.
  for (uint32_t r = start.run; r < runs.size() && r <= end_run; ++r, offset = 0) {
    const auto& piece = runs[r];
    uint32_t stop = (r == end_run) ? end_offset : piece.length();
    // When the next line starts at offset 0 of end_run, stop equals offset and that run emits
    // nothing.
    if (stop > offset) emit(arena.at({piece.block, piece.offset() + offset}), stop - offset, piece.colour);
  }
}

}  // namespace

std::string krel_textctrl_model::line_text(int line) const {
  std::string text;
  // Stored newlines that end a hard-broken line are dropped here, so the text comes back without
  // its line end.
  walk_line(lines_, runs_, arena_, line, [&](const char* t, uint32_t n, uint32_t) {
    for (uint32_t i = 0; i < n; ++i)
      if (t[i] != '\n') text += t[i];
  });
  return text;
}

std::vector<krel_textctrl_model::colored_piece> krel_textctrl_model::line_pieces(int line) const {
  std::vector<colored_piece> pieces;
  walk_line(lines_, runs_, arena_, line, [&](const char* t, uint32_t n, uint32_t colour) {
    std::string text;
    for (uint32_t i = 0; i < n; ++i)
      if (t[i] != '\n') text += t[i];
    // A piece made only of newlines adds nothing. Neighbouring pieces of one colour are merged, so
    // runs that differ only in attributes come back as a single piece.
    if (text.empty()) return;
    krel_rgb c = krel_rgb::from_hex(colour);
    if (!pieces.empty() && pieces.back().colour == c) pieces.back().text += text;
    else pieces.push_back({text, c});
  });
  return pieces;
}

void krel_textctrl_model::draw_line(krel_bitmap& bitmap, int line, int x, int y, int row) {
  // Glyphs stop at the scroll bar's left edge or the bitmap's width, whichever comes first;
  // anything past it on the line is not drawn.
  const int right = std::min(client_width_ - (scroll_bar_shown_ ? scroll_bar_width_ : 0), bitmap.width());
  const int start = x;
  // Without a font no glyph is drawn, but the row width is still recorded (as 0).
  const krel_glyph_font* glyphs = font_ ? &font_->glyphs() : nullptr;
  // Selected characters (first..last, inclusive) sit on a dark grey ground in their own colours.
  int first = 0, last = -1;
  // Middle lines of a selection are selected whole (last = INT32_MAX). The start line begins at
  // start_offset and the end line stops at end_offset.
  if (selection.selecting && line >= selection.start_line && line <= selection.end_line) {
    first = line == selection.start_line ? selection.start_offset : 0;
    last = line == selection.end_line ? selection.end_offset : INT32_MAX;
    if (selection.start_line == selection.end_line && last < first && debug_level > 1)
      log_printf("Error in krel_textctrl::render_partially_selected_nsn_line(), offset < start offset?\n");
  }
  const krel_rgb selected_ground(64, 64, 64);
  // Search matches that reach into this line: the first whose end lies past the line's start.
  const uint64_t needle_length = needle_.size();
  // The line must be a valid index here, since lines_ is read before walk_line's bounds check.
  const uint64_t line_start = stream_position(lines_[line].run, lines_[line].offset);
  size_t match = matches_.size();
  if (!matches_.empty()) {
    // A match that starts up to needle_length - 1 bytes before the line start still reaches into
    // it. For example, needle length 4 and line_start 100 give earliest 97, and a match at 97
    // covers 97..100. The clamp keeps early lines from underflowing.
    uint64_t earliest = line_start >= needle_length ? line_start - needle_length + 1 : 0;
    match = size_t(std::lower_bound(matches_.begin(), matches_.end(), earliest) - matches_.begin());
  }
  int index = 0;
  walk_line(lines_, runs_, arena_, line, [&](const char* t, uint32_t n, uint32_t colour) {
    if (!glyphs) return;
    krel_rgb fg = krel_rgb::from_hex(colour);
    // index counts every byte, skipped control bytes included, so it lines up with stream
    // positions and with selection offsets.
    for (uint32_t i = 0; i < n && x < right; ++i, ++index) {
      unsigned char c = (unsigned char)t[i];
      // Bytes outside printable ASCII take no room and are not drawn.
      if (c < 32 || c > 126) continue;
      const krel_bitmap* g = glyphs->glyph[c];
      if (!g) continue;
      krel_rgb ink = fg;
      if (match < matches_.size()) {
        const uint64_t at = line_start + uint64_t(index);
        while (match < matches_.size() && matches_[match] + needle_length <= at) ++match;
        if (match < matches_.size() && matches_[match] <= at) {
          // The current match in dark letters on its bright ground, so it stands out.
          const bool current = int(match) == current_match_;
          // The match ground is filled first, so a selected character's grey ground covers it.
          bitmap.DrawFilledRectangle(x, y, std::min(x + g->width(), right) - 1, y + line_height_ - 1,
                                     current ? current_match_ground : match_ground);
          if (current) ink = current_match_ink;
        }
      }
      if (index >= first && index <= last)
        bitmap.DrawFilledRectangle(x, y, std::min(x + g->width(), right) - 1, y + line_height_ - 1, selected_ground);
      // The glyph is drawn transparently so whichever ground was filled shows through.
      bitmap.DrawTextGlyphTransparent(*g, x, y, ink);
      x += g->width();
    }
  });
  // The painted width of each row is kept so the next partial repaint clears only that span.
  if (size_t(row) < row_widths_.size()) row_widths_[row] = std::min(x, right) - start;
}

void krel_textctrl_model::render(krel_bitmap& bitmap) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  const int H = client_height_;
  const int e = inset();
  const int lh = line_height_;
  const int text_width = client_width_ - (scroll_bar_shown_ ? scroll_bar_width_ : 0);
  // Two rows beyond the visible count leave room for the partly shown rows at the edges; growing
  // refills with zeros.
  if (row_widths_.size() < size_t(visible_line_count()) + 2) row_widths_.assign(size_t(visible_line_count()) + 2, 0);
  // For a bottom-anchored view, row 0 is the bottom row: with H 200, lh 16 and e 2, row 0 is at y
  // 181 and row 1 at y 165.
  auto row_y = [&](int row) { return top_anchored ? e + row * lh : H - lh - e - 1 - row * lh; };
  // While split, every row may change at once (the held text stays, the live pane moves).
  const int live = live_rows();
  // A change in the live pane's size moves every row. While split, each frame is repainted whole.
  if (live != painted_live_rows_) {
    if (debug_level > 2) log_printf("krel_textctrl_model::render() - split view, live rows %d\n", live);
    full_repaint_ = true;
  }
  if (live > 0) full_repaint_ = true;
  painted_live_rows_ = live;
  if (full_repaint_) {
    full_repaint_ = false;
    bitmap.Clear(background_);
    std::fill(row_widths_.begin(), row_widths_.end(), 0);
  } else {
    // A partial repaint blanks only each row's last painted width instead of clearing the bitmap.
    for (size_t row = 0; row < row_widths_.size(); ++row) {
      if (row_widths_[row] <= 0) continue;
      int y = row_y(int(row));
      bitmap.DrawFilledRectangle(e, y, e + row_widths_[row] - 1, y + lh - 1, background_);
      row_widths_[row] = 0;
    }
  }
  if (top_anchored) {
    int line = std::max(view_line_, 0);
    // Lines are drawn from the view line (at least 0) down until current_line_ or the bottom
    // inset.
    for (int row = 0, y = e; y < H - e && line <= current_line_; ++row, ++line, y += lh) draw_line(bitmap, line, e, y, row);
  } else {
    // Rows go upward while any part of the row lies below the top inset, so a partly shown top row
    // is still painted.
    for (int row = 0, y = H - lh - e - 1; y > e - lh; ++row, y -= lh) {
      if (live > 0 && row == live) {
        draw_divider(bitmap, y, text_width);
        continue;
      }
      const int line = line_at_row(row);
      // Inside the live pane a missing line leaves a blank row. Above the divider, or with no
      // split, there is no older text, so painting stops.
      if (line < 0) {
        if (row > live) break;
        continue;
      }
      if (size_t(line) < lines_.size()) draw_line(bitmap, line, e, y, row);
    }
  }
  // The frame is drawn last, over the text.
  if (border_enabled) draw_frame(bitmap, text_width);
}

// The divider between the held text and the live pane: a band across the middle of its row.
void krel_textctrl_model::draw_divider(krel_bitmap& bitmap, int y, int text_width) {
  const int e = inset();
  // The band is a quarter of the line height, at least 2 pixels, and centred: a 16-pixel line
  // gives thickness 4 at y + 6.
  const int thickness = std::max(line_height_ / 4, 2);
  const int top = y + (line_height_ - thickness) / 2;
  bitmap.DrawFilledRectangle(e, top, text_width - 1 - e, top + thickness - 1, split_divider);
}

void krel_textctrl_model::draw_frame(krel_bitmap& bitmap, int text_width) {
  const int H = client_height_;
  // band draws a ring `width` pixels thick, set in `from` pixels from the edges of the text area
  // (the scroll bar excluded).
  auto band = [&](int from, int width, krel_rgb colour) {
    if (width <= 0) return;
    int x1 = from, y1 = from, x2 = text_width - 1 - from, y2 = H - 1 - from;
    if (width == 1) {
      bitmap.DrawFilledRectangle(x1, y1, x2, y1, colour);
      bitmap.DrawFilledRectangle(x1, y2, x2, y2, colour);
      bitmap.DrawFilledRectangle(x1, y1, x1, y2, colour);
      bitmap.DrawFilledRectangle(x2, y1, x2, y2, colour);
      return;
    }
    bitmap.DrawFilledRectangle(x1, y1, x2, y1 + width - 1, colour);
    bitmap.DrawFilledRectangle(x1, y2 - width + 1, x2, y2, colour);
    bitmap.DrawFilledRectangle(x1, y1, x1 + width - 1, y2, colour);
    bitmap.DrawFilledRectangle(x2 - width + 1, y1, x2, y2, colour);
  };
  band(0, style_.outer_width, held_ ? style_.outer_held : style_.outer);
  // The inner band starts just inside the outer one; a negative outer width counts as 0. Held
  // colours are used while the view is held.
  band(std::max(style_.outer_width, 0), style_.inner_width, held_ ? style_.inner_held : style_.inner);
}
