/*
 * Stores incoming text as runs of bytes sharing one style, kept in arena blocks, and lays them out
 * into display lines, each a run index, an offset and a hard-break flag. append_text expands tabs
 * and stores pieces through store_piece. layout_from then resumes at
 * laid_out_run_/laid_out_offset_, using the partial-line state in layout_, so an append lays out
 * only the new text; relayout starts again from run 0. The view is either following, with
 * view_line_ tracking current_line_, or held; hold_view and follow_view switch between the two and
 * tell the listener.
 */
#include "client/display/textctrl_model.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/log.h"

namespace {

// The bytes append_text acts on: TAB, LF and CR.
struct line_control_table {
  // Only TAB, LF and CR are set; every other byte is stored unchanged.
  bool table[256] = {};
  line_control_table() {
    for (unsigned char c : {'\t', '\n', '\r'}) table[c] = true;
  }
  bool operator[](unsigned char c) const { return table[c]; }
};
const line_control_table line_control;

}  // namespace

krel_object_pool& textctrl_chunk_pool() {
  static krel_object_pool pool("class krel_textctrl_chunk", int(krel_text_arena::block_bytes),
                               int(krel_text_arena::block_bytes));
  return pool;
}

// A new control goes through clear_text, so it starts exactly like a cleared one, with one empty
// line.
krel_textctrl_model::krel_textctrl_model() { clear_text(); }

void krel_textctrl_model::set_font(const krel_prerendered_font* font) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  font_ = font;
  if (font_) {
    font_->fill_width_table(width_table_);
    line_height_ = font_->line_height();
  } else {
    // Without a font all widths are 0 and rows are 1 pixel high, which keeps the division in
    // visible_line_count defined.
    std::fill(std::begin(width_table_), std::end(width_table_), 0);
    line_height_ = 1;
  }
  row_widths_.assign(size_t(visible_line_count()) + 2, 0);
  relayout();
  full_repaint_ = true;
  update_scroll_bar();
}

// Always at least 1, even when the window is shorter than one line.
int krel_textctrl_model::visible_line_count() const { return std::max(client_height_ / line_height_, 1); }

int krel_textctrl_model::inset() const {
  if (!border_enabled) return 0;
  // The frame never takes more than half the height.
  return std::min(style_.inner_width + style_.outer_width, client_height_ / 2);
}

// Text wraps inside the frame and beside the scroll bar, so no letter is drawn under either, and
// short of docked windows, though never into less than half the width.
int krel_textctrl_model::wrap_width() const {
  int width = client_width_ - (scroll_bar_shown_ ? scroll_bar_width_ : 0) - 2 * inset();
  // With width 800 and docked_gap + inset() = 10: docked_left_ 500 gives min(800, 490) = 490,
  // while docked_left_ 300 would give 290 and is raised to 400.
  if (docked_left_ > 0) width = std::max(std::min(width, docked_left_ - docked_gap - inset()), width / 2);
  return width;
}

void krel_textctrl_model::set_docked_left(int x) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  if (x == docked_left_) return;
  docked_left_ = x;
  // Layout is redone only when the docking actually changes the wrap width.
  if (wrap_width() == last_width_) return;
  relayout();
  full_repaint_ = true;
  update_scroll_bar();
  repaint();
}

// Half the rows, at least 1, and the largest step scroll_lines takes.
int krel_textctrl_model::half_rows() const { return std::max(visible_line_count() * 50 / 100, 1); }

void krel_textctrl_model::set_client_size(int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  client_height_ = height;
  client_width_ = width;
  row_widths_.assign(size_t(visible_line_count()) + 2, 0);
  if (wrap_width() != last_width_) relayout();
  full_repaint_ = true;
  follow_view();
  update_scroll_bar();
  repaint();
}

void krel_textctrl_model::append_text(const char* text) {
  if (text) append_text(text, std::strlen(text));
}

void krel_textctrl_model::append_text(const char* text, size_t length) {
  // The newlines at the very start of a new or cleared control's text are dropped, however the
  // text was cut into calls: the flag stays until something other than a newline arrives.
  if (drop_leading_newlines_) {
    while (length && *text == '\n') {
      ++text;
      --length;
    }
    if (length) drop_leading_newlines_ = false;
  }
  if (!length) return;
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  static const char spaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  const char* end = text + length;
  if (!std::memchr(text, '\t', length) && !std::memchr(text, '\r', length)) {
    // Most text has no TAB or CR: it is stored in one piece (line feeds are kept in the run and
    // split by the layout), and only the column after the last line feed is needed.
    store_piece(text, uint32_t(length));
    // column_ counts the characters after the last line feed: "ab\ncd" sets it to 2, and a piece
    // with no line feed adds its length.
    const char* last = static_cast<const char*>(memrchr(text, '\n', length));
    column_ = last ? int(end - last - 1) : column_ + int(length);
    layout_from(laid_out_run_, laid_out_offset_);
    // An open search continues from where it stopped, so matches in newly arrived text are found.
    if (!needle_.empty()) search_from(searched_to_);
    return;
  }
  while (text < end) {
    const char* p = text;
    while (p < end && !line_control[(unsigned char)*p]) ++p;
    if (p > text) {
      store_piece(text, uint32_t(p - text));
      column_ += int(p - text);
    }
    if (p == end) break;
    if (*p == '\t') {
      // Tab stops fall every 8 columns: at column 5 a tab adds 3 spaces, and at column 8 it adds
      // 8.
      int fill = 8 - (column_ % 8);
      store_piece(spaces, uint32_t(fill));
      column_ += fill;
    } else {
      // LF and CR are both stored and both reset the column, but layout_from ends a line only at
      // LF.
      store_piece(p, 1);
      column_ = 0;
    }
    text = p + 1;
  }
  layout_from(laid_out_run_, laid_out_offset_);
  if (!needle_.empty()) search_from(searched_to_);
}

// Appends bytes in the current colour and attributes. The last run is extended when its style
// matches, it is under max_run_length and the arena's next bytes follow it; otherwise a new run
// starts. The arena may grant fewer bytes than asked, so the loop repeats until everything is
// stored.
void krel_textctrl_model::store_piece(const char* text, uint32_t length) {
  uint32_t colour = foreground.packed();
  while (length) {
    if (!runs_.empty()) {
      run& last = runs_.back();
      krel_text_arena::span at{last.block, last.offset()};
      if (last.colour == colour && last.attribute_flags == attribute_flags_ && last.color_code == color_code_ &&
          last.length() < max_run_length && arena_.continues(at, last.length())) {
        uint32_t granted = 0;
        krel_text_arena::span more = arena_.reserve(std::min(length, max_run_length - last.length()), &granted);
        std::memcpy(arena_.at(more), text, granted);
        // granted is added to the length packed into where, in the same layout as the push_back
        // below.
        last.where += granted << 18;
        text += granted;
        length -= granted;
        continue;
      }
    }
    uint32_t granted = 0;
    krel_text_arena::span at = arena_.reserve(std::min(length, max_run_length), &granted);
    std::memcpy(arena_.at(at), text, granted);
    runs_.push_back(run{at.block, attribute_flags_, at.offset | (granted << 18), colour, color_code_});
    text += granted;
    length -= granted;
  }
}

void krel_textctrl_model::start_line(uint32_t run_index, uint32_t offset) {
  lines_.push_back(render_line{run_index, uint16_t(offset), 0});
  current_line_ = int(lines_.size()) - 1;
  // A new line has no width and no blank yet.
  layout_ = layout_state{};
}

void krel_textctrl_model::advance_view_with_text() {
  // Only a following, bottom-anchored view moves with each new line.
  if (!held_ && !top_anchored) view_line_ = current_line_;
}

void krel_textctrl_model::layout_from(uint32_t r, uint32_t o) {
  // Width, character count and the last blank of the unfinished line come from layout_. reach is
  // the width at which a break is checked: the wrap limit, or INT_MAX when wrapping is off or the
  // line holds an unbreakable character.
  const int limit = wrap_width();
  const int* table = width_table_;
  // Plain locals (not the layout_ struct) so the hot loop keeps them in registers; they go back
  // to layout_ whenever a line is broken or ended.
  int width = layout_.width, chars = layout_.chars;
  bool unbreakable = layout_.unbreakable;
  int reach = (wrap_ && !unbreakable) ? limit : INT_MAX;
  for (; r < runs_.size(); ++r, o = 0) {
    const run& current = runs_[r];
    const unsigned char* t = (const unsigned char*)arena_.at({current.block, current.offset()});
    const uint32_t length = current.length();
    for (; o < length; ++o) {
      const unsigned char c = t[o];
      const int w = table[c];
      if (c > ' ') {
        width += w;
        ++chars;
        if (width < reach) continue;
      } else if (c == '\n') {
        // A line feed ends the line with a hard break, and the next line starts just after it.
        lines_.back().hard_break = 1;
        start_line(r, o + 1);
        advance_view_with_text();
        width = chars = 0;
        unbreakable = false;
        reach = wrap_ ? limit : INT_MAX;
        continue;
      } else {
        width += w;
        ++chars;
        if (c == ' ') {
          // Records the position after the latest blank and the width up to it, as the place for a
          // later break.
          layout_.has_space = true;
          layout_.space_run = r;
          layout_.space_offset = o + 1;
          layout_.width_at_space = width;
          layout_.chars_at_space = chars;
        }
        if (width < reach) continue;
      }
      // The line reached the width: break after its last blank, else before this character;
      // a single character wider than the window stays where it is.
      while (width >= limit) {
        uint32_t start_run, start_offset;
        int rest_width, rest_chars;
        // With limit 100 and a blank recorded at width 60, a width of 104 starts the new line
        // after the blank with width 44.
        if (layout_.has_space) {
          start_run = layout_.space_run;
          start_offset = layout_.space_offset;
          rest_width = width - layout_.width_at_space;
          rest_chars = chars - layout_.chars_at_space;
        } else if (chars <= 1) {
          unbreakable = true;
          break;
        } else {
          start_run = r;
          start_offset = o;
          rest_width = w;
          rest_chars = 1;
        }
        start_line(start_run, start_offset);  // clears layout_ (no blank seen yet)
        width = rest_width;
        chars = rest_chars;
        advance_view_with_text();
      }
      reach = (wrap_ && !unbreakable) ? limit : INT_MAX;
    }
  }
  // Saves the unfinished line so the next append can resume it.
  layout_.width = width;
  layout_.chars = chars;
  layout_.unbreakable = unbreakable;
  if (runs_.empty()) {
    laid_out_run_ = 0;
    laid_out_offset_ = 0;
  } else {
    laid_out_run_ = uint32_t(runs_.size() - 1);
    laid_out_offset_ = runs_.back().length();
  }
}

void krel_textctrl_model::relayout() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // Line indices change, so the selection is dropped. start_line resets layout_, and layout_from
  // rebuilds every line from run 0.
  selection.selecting = false;
  lines_.clear();
  current_line_ = 0;
  view_line_ = 0;
  start_line(0, 0);
  last_width_ = wrap_width();
  layout_from(0, 0);
}

void krel_textctrl_model::clear_text() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // The lines a selection pointed at are gone.
  selection.selecting = false;
  arena_.clear();
  runs_.clear();
  lines_.clear();
  start_line(0, 0);
  current_line_ = 0;
  view_line_ = 0;
  column_ = 0;
  laid_out_run_ = 0;
  laid_out_offset_ = 0;
  // Newlines at the start of the next text will be skipped again.
  drop_leading_newlines_ = true;
  full_repaint_ = true;
  // The matches pointed into the text that is gone; a search still open goes on in new text.
  matches_.clear();
  current_match_ = -1;
  searched_to_ = 0;
}

void krel_textctrl_model::set_colors(krel_rgb fg, krel_rgb bg) {
  foreground = fg;
  background_ = bg;
  base_background = bg;
  full_repaint_ = true;
}

void krel_textctrl_model::set_linewrap(bool wrap) {
  wrap_ = wrap;
  relayout();
  full_repaint_ = true;
  update_scroll_bar();
  repaint();
}

void krel_textctrl_model::show_scroll_bar(bool shown) {
  if (shown == scroll_bar_shown_) return;
  scroll_bar_shown_ = shown;
  if (wrap_width() != last_width_) relayout();
  full_repaint_ = true;
  follow_view();
  update_scroll_bar();
  repaint();
}

void krel_textctrl_model::hold_view() {
  if (!following_) return;
  if (!never_hold) {
    following_ = false;
    held_ = true;
  }
  repaint();
  if (listener_) listener_->scroll_lock_changed(following_);
}

void krel_textctrl_model::follow_view() {
  if (following_) return;
  following_ = true;
  held_ = false;
  scroll_to_end();
  repaint();
  if (listener_) listener_->scroll_lock_changed(following_);
}

void krel_textctrl_model::scroll_to_end() {
  // Top-anchored, view_line_ is the top row; otherwise it is the bottom row. For example, with
  // current_line_ 50 and 20 rows it is 31 or 50.
  if (top_anchored) view_line_ = std::max(current_line_ + 1 - visible_line_count(), 0);
  else view_line_ = current_line_;
  update_scroll_bar();
}

void krel_textctrl_model::scroll_lines(int n) {
  int half = half_rows();
  // Steps are limited to half a window either way, and 0 becomes 1: with 30 rows, 100 becomes 15.
  if (n > half) n = half;
  if (n < -half) n = -half;
  if (n == 0) n = 1;
  int rows = visible_line_count();
  // Bottom-anchored, view_line_ never drops below rows-1, so the window stays full; reaching
  // highest resumes following.
  int lowest = top_anchored ? 0 : rows - 1;
  int highest = top_anchored ? std::max(current_line_ + 1 - rows, 0) : current_line_;
  int line = std::max(view_line_ + n, lowest);
  line = std::min(line, highest);
  if (line == highest) follow_view();
  else if (following_) hold_view();
  view_line_ = line;
  update_scroll_bar();
  repaint();
}

void krel_textctrl_model::set_top_line(int line) {
  int rows = visible_line_count();
  if (top_anchored) view_line_ = std::clamp(line, 0, std::max(current_line_, 0));
  else view_line_ = std::clamp(line + rows, 0, current_line_ + rows);
  update_scroll_bar();
  repaint();
}

int krel_textctrl_model::top_line() const {
  int position = top_anchored ? view_line_ : view_line_ - visible_line_count();
  return std::max(position, 0);
}

void krel_textctrl_model::refresh_display() {
  repaint();
  update_scroll_bar();
}

void krel_textctrl_model::mouse_wheel(int rotation) {
  if (rotation > 0) scroll_up_lines(3);
  else if (rotation < 0) scroll_down_lines(3);
}

void krel_textctrl_model::right_click() {
  if (debug_level > 2) log_printf("mouse right button down\n");
  follow_view();
}

void krel_textctrl_model::scroll_bar_moved(int thumb) {
  int rows = visible_line_count();
  // Only when there are more lines than rows does the thumb decide between holding and following.
  if (current_line_ + 1 > rows) {
    view_line_ = thumb + (top_anchored ? 0 : rows);
    if (view_line_ < current_line_) hold_view();
    else follow_view();
  } else {
    view_line_ = thumb;
    follow_view();
  }
  update_scroll_bar();
  repaint();
}

void krel_textctrl_model::update_scroll_bar() {
  if (!listener_) return;
  int rows = visible_line_count();
  if (top_anchored) listener_->scroll_bar_changed(view_line_, current_line_ + rows + 1, rows);
  else listener_->scroll_bar_changed(view_line_ - rows, current_line_, rows);
}

void krel_textctrl_model::repaint() {
  if (listener_) listener_->repaint_requested();
}

void krel_textctrl_model::set_border_style(const krel_frame_style& style) {
  style_ = style;
  full_repaint_ = true;
  repaint();
}

size_t krel_textctrl_model::stored_bytes() const {
  // Sums the capacity reserved by the arena and both chunked arrays, not the length of the text.
  return arena_.bytes_reserved() + runs_.bytes_reserved() + lines_.bytes_reserved();
}
