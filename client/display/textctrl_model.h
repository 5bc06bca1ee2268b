// The scrollback's text model: every appended character kept as coloured runs (source text), laid
// out into display lines that wrap at the window width with the font's width table, a view that
// follows new text or is held (scroll lock), colour flashes, and painting into a krel_bitmap.
// No toolkit code here: the window class forwards its events and paints the bitmap.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "client/display/chunked_store.h"
#include "client/drawing/glyph_font.h"
#include "client/drawing/krel_bitmap.h"

// What the model asks of the window that shows it.
class krel_textctrl_listener {
 public:
  virtual ~krel_textctrl_listener() = default;
  virtual void repaint_requested() {}
  virtual void scroll_bar_changed(int /*position*/, int /*range*/, int /*thumb*/) {}
  virtual void scroll_lock_changed(int /*following*/) {}
  // A colour flash started: call flash_step() every 60 ms until it returns false.
  virtual void flash_timer_wanted() {}
};

struct krel_frame_style {
  int inner_width = 1;
  krel_rgb inner{128, 128, 128};
  krel_rgb inner_held{192, 0, 0};
  int outer_width = 1;
  krel_rgb outer{255, 255, 255};
  krel_rgb outer_held{255, 0, 0};
};

// The pool the scrollback's text blocks come from ("class krel_textctrl_chunk", 262144 bytes).
krel_object_pool& textctrl_chunk_pool();

class krel_textctrl_model {
 public:
  // One run of text in one colour state. `where` packs the offset in its arena block (18 bits)
  // and the length (14 bits); the colour state the interpreter chose (attribute flags and colour
  // code, for saved logs) rides in the spare bits, so a stored run costs 12 bytes beside its
  // characters and the scrollback is the only record of the text.
  struct run {
    uint32_t block : 24;
    uint32_t attribute_flags : 8;
    uint32_t where;
    uint32_t colour : 24;
    uint32_t color_code : 8;
    uint32_t offset() const { return where & 0x3ffff; }
    uint32_t length() const { return where >> 18; }
  };
  static constexpr uint32_t max_run_length = 16383;
  // Pixels kept clear between the text and windows docked at the right.
  static constexpr int docked_gap = 4;
  // A display line starts at a position inside a run and ends where the next one starts.
  struct render_line {
    uint32_t run;
    uint16_t offset;
    uint16_t hard_break;
  };
  struct colored_piece {
    std::string text;
    krel_rgb colour;
  };
  // The highlighted selection, in display line and character offset (end inclusive); the mouse
  // code keeps it, painting draws it, and a re-layout or clear drops it.
  struct text_selection {
    bool selecting = false;
    int start_line = 0, start_offset = 0;
    int end_line = 0, end_offset = 0;
  };

  krel_textctrl_model();
  void set_listener(krel_textctrl_listener* listener) { listener_ = listener; }

  // Geometry and font.
  void set_font(const krel_prerendered_font* font);  // rebuilds the width table, re-lays out
  void font_changed() { set_font(font_); }
  void set_client_size(int width, int height);
  void set_scroll_bar_width(int width) { scroll_bar_width_ = width; }
  int scroll_bar_width() const { return scroll_bar_width_; }
  int client_width() const { return client_width_; }
  int client_height() const { return client_height_; }
  int line_height() const { return line_height_; }
  int visible_line_count() const;
  int wrap_width() const;
  // The left edge of whatever windows others dock against the right side; 0 for none. Text wraps
  // short of it, so no letter runs under them.
  void set_docked_left(int x);
  int docked_left() const { return docked_left_; }

  // Text.
  void append_text(const char* text);
  void append_text(const char* text, size_t length);
  void clear_text();
  // Gives back the oldest stored text so that about `keep` bytes stay: whole text blocks go, the
  // records of what stays move down and nothing is laid out again, so it costs little however
  // much is kept. The view and any search follow the text; a selection is dropped. Returns the
  // bytes given back.
  size_t drop_oldest_text(size_t keep);
  void set_colors(krel_rgb foreground, krel_rgb background);
  // The colour state behind the colour, kept with the text that follows (saved logs).
  void set_attributes(int attribute_flags, int color_code) {
    attribute_flags_ = uint8_t(attribute_flags);
    color_code_ = uint8_t(color_code);
  }
  void set_linewrap(bool wrap);
  bool linewrap() const { return wrap_; }
  void show_scroll_bar(bool shown);
  bool scroll_bar_shown() const { return scroll_bar_shown_; }

  // View.
  void hold_view();
  void follow_view();
  void scroll_lines(int n);  // positive: towards newer text
  void scroll_up_lines(int n) { scroll_lines(-n); }
  void scroll_down_lines(int n) { scroll_lines(n); }
  void page_up() { scroll_lines(-half_rows()); }
  void page_down() { scroll_lines(half_rows()); }
  void set_top_line(int line);
  int top_line() const;
  void scroll_to_end();
  void refresh_display();
  void mouse_wheel(int rotation);  // sign only: up (positive) 3 lines back, down 3 lines on
  void right_click();
  void scroll_bar_moved(int thumb_position);
  bool is_following() const { return following_; }
  bool held() const { return held_; }
  int current_line() const { return current_line_; }
  int view_line() const { return view_line_; }

  // Split view. While the view is held back, the bottom rows keep showing the newest lines
  // (the live pane) under a one-row divider; the held text above stays where it was. 0 rows: no
  // split. The live pane never takes more than half the window.
  void set_split_rows(int rows);
  int split_rows() const { return split_rows_; }
  int live_rows() const;  // rows of the live pane now; 0 while following or not split
  // The display line a row shows (row 0 is the bottom row, or the top one in a top-anchored
  // view); the divider row counts as the held line it covers.
  int line_at_row(int row) const;
  krel_rgb split_divider{96, 96, 176};

  // Scrollback search over the stored text, case-insensitive (ASCII). Wrapped lines match as a
  // whole: the search runs over the text as it was received, not over display lines. find()
  // collects every match, makes the newest one current and brings it into view; text that
  // arrives later is searched as it comes. A match never spans a line end.
  size_t find(const std::string& needle);
  void find_older();  // the next match further back (wraps to the newest)
  void find_newer();  // the next match towards the end (wraps to the oldest)
  void end_search();  // drops the matches and follows new text again
  bool searching() const { return !needle_.empty(); }
  const std::string& search_text() const { return needle_; }
  size_t match_count() const { return matches_.size(); }
  int current_match() const { return current_match_; }  // -1 for none
  // Where a match begins and ends (end inclusive), in display line and offset.
  struct match_place {
    int start_line, start_offset, end_line, end_offset;
  };
  std::optional<match_place> match_position(size_t match) const;
  krel_rgb match_ground{112, 88, 0};
  krel_rgb current_match_ground{230, 140, 0};
  krel_rgb current_match_ink{0, 0, 0};

  // Colour flashes and the frame.
  void parse_colorflash(const char* arguments);
  bool flash_step();  // one timer tick; false when no flash is left
  bool flash_active() const { return !flashes_.empty(); }
  int flash_step_total() const { return flash_step_total_; }
  krel_rgb background() const { return background_; }
  void set_border_style(const krel_frame_style& style);

  // Painting.
  void render(krel_bitmap& bitmap);
  void request_full_repaint() { full_repaint_ = true; }

  // Inspection (logs, tests, selection).
  size_t render_line_count() const { return lines_.size(); }
  std::string line_text(int line) const;  // without its line end
  std::vector<colored_piece> line_pieces(int line) const;
  bool line_hard_break(int line) const { return line >= 0 && size_t(line) < lines_.size() && lines_[line].hard_break; }
  size_t run_count() const { return runs_.size(); }
  size_t stored_text_bytes() const { return size_t(stream_size()); }
  // Calls fn(text, length, colour, attribute_flags, color_code) for every stored run in order.
  template <typename Fn>
  void for_each_run(Fn fn) const {
    for (size_t i = 0; i < runs_.size(); ++i) {
      const run& r = runs_[i];
      fn(arena_.at({r.block, r.offset()}), int(r.length()), krel_rgb::from_hex(r.colour), int(r.attribute_flags),
         int(r.color_code));
    }
  }
  int char_width(unsigned char c) const { return width_table_[c]; }
  size_t stored_bytes() const;  // memory held by the line stores
  std::recursive_mutex& mutex() { return mutex_; }

  text_selection selection;
  bool top_anchored = false;
  bool never_hold = false;
  bool border_enabled = false;
  krel_rgb foreground{255, 255, 255};
  krel_rgb base_background{0, 0, 0};

 private:
  struct flash_segment {
    krel_rgb target;
    int duration;
  };
  struct colour_flash {
    krel_rgb start;
    std::vector<flash_segment> segments;
    size_t segment = 0;
    int elapsed = 0;
  };
  // Where the wrap pass stands in the current display line.
  struct layout_state {
    int width = 0;
    int chars = 0;
    bool has_space = false;
    uint32_t space_run = 0;
    uint32_t space_offset = 0;
    int width_at_space = 0;
    int chars_at_space = 0;
    bool unbreakable = false;
  };

  void store_piece(const char* text, uint32_t length);
  void layout_from(uint32_t run_index, uint32_t offset);
  void start_line(uint32_t run_index, uint32_t offset);
  void relayout();
  void advance_view_with_text();
  void update_scroll_bar();
  void repaint();
  int half_rows() const;
  int inset() const;
  void draw_line(krel_bitmap& bitmap, int line, int x, int y, int row);
  void draw_frame(krel_bitmap& bitmap, int text_width);
  void draw_divider(krel_bitmap& bitmap, int y, int text_width);
  // Search helpers (scrollback_search.cpp). Positions count bytes in the stored text.
  uint64_t stream_position(uint32_t run_index, uint32_t offset) const;
  uint64_t stream_size() const;
  int line_of_position(uint64_t position) const;
  void search_from(uint64_t from);
  void show_current_match();
  void log_search(const char* operation) const;
  krel_rgb flash_colour_step();

  std::recursive_mutex mutex_;
  krel_textctrl_listener* listener_ = nullptr;
  const krel_prerendered_font* font_ = nullptr;
  int width_table_[256] = {};
  int line_height_ = 1;
  int client_width_ = 0;
  int client_height_ = 0;
  int scroll_bar_width_ = 0;
  int last_width_ = -1;
  bool scroll_bar_shown_ = true;
  int docked_left_ = 0;
  bool wrap_ = true;
  bool following_ = true;
  bool held_ = false;
  bool drop_leading_newlines_ = true;
  bool full_repaint_ = true;
  int column_ = 0;
  int current_line_ = 0;
  int view_line_ = 0;
  krel_rgb background_{0, 0, 0};
  krel_frame_style style_;

  krel_text_arena arena_{&textctrl_chunk_pool()};
  krel_chunked_array<run> runs_;
  uint8_t attribute_flags_ = 0;
  uint8_t color_code_ = 0;
  krel_chunked_array<render_line> lines_;
  layout_state layout_;
  uint32_t laid_out_run_ = 0;     // next stored character the wrap pass has not seen
  uint32_t laid_out_offset_ = 0;
  std::vector<int> row_widths_;

  int split_rows_ = 0;
  int painted_live_rows_ = 0;
  std::string needle_;                   // folded to lower case
  std::vector<uint64_t> matches_;        // start positions, in order
  uint64_t searched_to_ = 0;             // the stored text before this was searched
  int current_match_ = -1;

  std::vector<colour_flash> flashes_;
  int flash_step_total_ = 0;
};
