// The main window's placement pass as pure geometry. The window has no sizer: the command line and
// the scrollback are placed in pixels from the client size, and every other part asks for its
// place with a request into one of a few slots (a column, a row, a strip, a corner). The pass
// knows slots, never parts, and the window code only applies the rectangles, so every arrangement
// can be checked as a table without a display.
#pragma once

#include <optional>
#include <vector>

enum class window_layout { embedded = 0, left_top = 1, left_bottom = 2 };

// What belongs to the window itself.
struct layout_settings {
  window_layout layout = window_layout::left_bottom;
  int input_height = 24;  // the command line's
};

// The places a part can ask for.
enum class layout_slot {
  // Along the window's right edge, 97 wide (101 kept free while anything is in it): stacked down
  // from y 2 with 2 px gaps, each of a fixed height or filling the rest of the column.
  right_column = 0,
  // Along the window's bottom, 46 high: left to right from the main area's left edge, each of a
  // fixed width or filling the rest up to the window's right edge.
  bottom_row = 1,
  // Strips as wide as the command line between it and the bottom row, stacked upward.
  below_command_line = 2,
  // Strips as wide as the command line above it, stacked upward.
  above_command_line = 3,
  // A strip across the top of the scrollback's area: percent of the height left above the strips.
  top_of_output = 4,
  // Beside the main area on the left (layouts 1 and 2): stacked down from the top in left_top, up
  // from the bottom in left_bottom, 10 px apart. The column is as wide as its first item of a fixed
  // width (else 160) and the main area starts 4 px right of it.
  left_column = 5,
  // Inside the scrollback's top-right corner (layout 0), in the scrollback's client coordinates:
  // stacked down, 10 px apart, as wide as the first item of a fixed width with that item's margin
  // from the edges (else a fifth of the text width, 10 from the edges), left of a shown scroll bar.
  // The text keeps clear left of whatever is shown there.
  output_corner = 6,
};

// Within a slot, requests are placed from the slot's anchor outward (the command line, the top of
// a column, the bottom in left_bottom) by rank, and in the order the parts made them within a rank.
enum class slot_order { first = 0, middle = 1, last = 2 };

// One part's wish. Which fields count depends on the slot (see above).
struct layout_request {
  layout_slot slot = layout_slot::above_command_line;
  slot_order order = slot_order::middle;
  int width = 0;   // bottom row, left column, corner: a fixed width (0: the slot's width)
  int height = 0;  // columns, strips, corner; 0 or less in the right column or a strip: nothing placed
  bool fill = false;  // right column: the rest of the height; bottom row: the rest of the width
  int percent = 0;    // top of the output
  int margin = 0;     // corner: the distance from the edges an item of a fixed width sets
  // False: the request takes no space. In the corner it still gets its rectangle (hidden), and an
  // item of a fixed width still sets the corner's width: a docked window that hides keeps its place.
  bool shown = true;
  // Left column in left_bottom: lowest in the column, the item keeps above the bottom row's height.
  bool above_bottom_row = false;
  bool operator==(const layout_request&) const = default;
};

// What the parts ask for, in the order they asked, and what the scrollback reports.
struct layout_parts {
  std::vector<layout_request> requests;
  int output_scroll_bar = 0;  // width of the scroll bar the scrollback shows, 0 without
  // Adds a request; the index of its rectangle in layout_result::requested, -1 for none.
  int add(const std::optional<layout_request>& request) {
    if (!request) return -1;
    requests.push_back(*request);
    return static_cast<int>(requests.size()) - 1;
  }
};

struct layout_rect {
  bool shown = false;  // false: hide the window (its rectangle is meaningless unless its slot says so)
  int x = 0, y = 0, width = 1, height = 1;
  bool operator==(const layout_rect&) const = default;
};

struct layout_result {
  layout_rect command_line;
  layout_rect main_output;
  int left_edge = 0;
  // The scrollback's text keeps clear left of this x in its client coordinates (0: the whole
  // width is text), for what is shown in its corner.
  int output_text_clear_left = 0;
  // One rectangle per entry of layout_parts::requests, in the same order.
  std::vector<layout_rect> requested;
  // The rectangle of request `index` as layout_parts::add numbered it; hidden for -1.
  layout_rect of(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= requested.size()) return {};
    return requested[static_cast<size_t>(index)];
  }
};

// Fixed sizes of the slots, in pixels.
namespace layout_sizes {
inline constexpr int right_column_reserve = 101;  // 97 wide, 2 from each side
inline constexpr int right_column_width = 97;
inline constexpr int left_column_width = 160;
inline constexpr int left_column_gap = 4;  // between the left column and the main area
inline constexpr int stack_gap = 10;       // between the items of the left column and the corner
inline constexpr int corner_margin = 10;   // the corner's distance from the edges by default
inline constexpr int bottom_row_height = 46;
}  // namespace layout_sizes

// Places the command line, the scrollback and every request for a client area of width x height.
// The caller passes the last known size when the toolkit reports 0 for either dimension.
layout_result lay_out_widgets(int width, int height, const layout_settings& settings, const layout_parts& parts);
