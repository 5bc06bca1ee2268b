/*
 * Places every part of the main window in one pass from fixed sizes and the parts' requests. The
 * right column is cut off first, and the left column then gives the main area's left edge. From
 * the bottom up come the bottom row, the strips below the command line, the command line and the
 * strips above it; the top-of-output parts follow from the top down, and the main output takes
 * what lies between. The corner items go last, inside the output, because their width depends on
 * it. Each rectangle lands in r.requested at its request's index.
 */
#include "client/layout/main_window_layout.h"

#include <algorithm>

namespace {

layout_rect place(int x, int y, int width, int height) {
  // The toolkit refuses empty windows; every placement keeps at least one pixel.
  return layout_rect{true, x, y, std::max(1, width), std::max(1, height)};
}

// The indices of the requests in one slot, in the order they are placed: by rank, then as made.
std::vector<size_t> requests_in(const layout_parts& p, layout_slot slot) {
  std::vector<size_t> found;
  // The three passes keep the ranks apart while keeping the made order within each rank, so a last
  // request made first still comes after every middle one.
  for (slot_order rank : {slot_order::first, slot_order::middle, slot_order::last}) {
    for (size_t i = 0; i < p.requests.size(); ++i) {
      const layout_request& q = p.requests[i];
      if (q.slot == slot && q.order == rank) found.push_back(i);
    }
  }
  return found;
}

// The requests that take space: shown and, where the slot asks for it, of some size.
std::vector<size_t> placed_in(const layout_parts& p, layout_slot slot) {
  std::vector<size_t> found = requests_in(p, slot);
  std::erase_if(found, [&](size_t i) {
    const layout_request& q = p.requests[i];
    switch (slot) {
      case layout_slot::right_column:
        // A fill item needs no height, because it takes what is left of the column.
        return !q.shown || (!q.fill && q.height <= 0);
      case layout_slot::bottom_row:
        return !q.shown || (!q.fill && q.width <= 0);
      case layout_slot::below_command_line:
      case layout_slot::above_command_line:
        return !q.shown || q.height <= 0;
      default:
        return !q.shown;
    }
  });
  return found;
}

// The width of a column or corner: its first item of a fixed width decides.
const layout_request* first_fixed_width(const layout_parts& p, const std::vector<size_t>& items) {
  for (size_t i : items)
    if (p.requests[i].width > 0) return &p.requests[i];
  return nullptr;
}

// Returns the main area's left edge.
int lay_out_left_column(int H, bool bottom_row, const layout_settings& s, const layout_parts& p, layout_result& r) {
  using namespace layout_sizes;
  const std::vector<size_t> items = placed_in(p, layout_slot::left_column);
  // Without shown left-column items, the main area starts at x=0.
  if (items.empty()) return 0;
  const layout_request* fixed = first_fixed_width(p, items);
  const int column = fixed ? fixed->width : left_column_width;
  if (s.layout == window_layout::left_bottom) {
    const layout_request& lowest = p.requests[items.front()];
    // In the left_bottom layout the items stack upward from the bottom, lifted above the bottom
    // row when the first item asks for it and a row exists.
    int bottom = lowest.above_bottom_row && bottom_row ? H - bottom_row_height - 2 : H - 2;
    for (size_t i : items) {
      const layout_request& q = p.requests[i];
      const int y = bottom - q.height;
      r.requested[i] = place(2, y, q.width > 0 ? q.width : column, q.height);
      bottom = y - stack_gap;
    }
  } else {
    int top = 2;
    for (size_t i : items) {
      const layout_request& q = p.requests[i];
      r.requested[i] = place(2, top, q.width > 0 ? q.width : column, q.height);
      top += q.height + stack_gap;
    }
  }
  return column + left_column_gap;
}

// Strips stacked upward from y, as wide as the main area; returns the top of the last one.
int stack_strips(int y, int left, int width, layout_slot slot, const layout_parts& p, layout_result& r) {
  for (size_t i : placed_in(p, slot)) {
    // Each strip goes above the previous one, so the first request in order sits lowest, next to
    // whatever lies below.
    y -= p.requests[i].height;
    r.requested[i] = place(left, y, width, p.requests[i].height);
  }
  return y;
}

void lay_out_corner(const layout_parts& p, layout_result& r) {
  using namespace layout_sizes;
  const std::vector<size_t> items = requests_in(p, layout_slot::output_corner);
  if (items.empty()) return;
  const int client_width = r.main_output.width - p.output_scroll_bar;
  // Without a fixed-width item the corner is a fifth of the client width: an output 1000 wide with
  // a 16-pixel scroll bar gives 984/5 = 196.
  int width = client_width / 5, margin = corner_margin;
  if (const layout_request* fixed = first_fixed_width(p, items)) {
    width = fixed->width;
    margin = fixed->margin;
  }
  const int x = client_width - width - margin;
  int top = margin;
  for (size_t i : items) {
    const layout_request& q = p.requests[i];
    // Hidden items still get a rectangle, marked not shown, but take no vertical space.
    r.requested[i] = layout_rect{q.shown, x, top, q.width > 0 ? q.width : width, q.height};
    if (!q.shown) continue;
    top += q.height + stack_gap;
    // Keeps the leftmost x of the shown corner items, with 0 meaning none so far.
    r.output_text_clear_left = r.output_text_clear_left ? std::min(r.output_text_clear_left, x) : x;
  }
}

}  // namespace

layout_result lay_out_widgets(int width, int height, const layout_settings& s, const layout_parts& p) {
  using namespace layout_sizes;
  layout_result r;
  r.requested.resize(p.requests.size());
  const int W = width;
  const int H = height;

  int right = W;
  const std::vector<size_t> right_items = placed_in(p, layout_slot::right_column);
  if (!right_items.empty()) {
    right = W - right_column_reserve;
    int y = 2;
    for (size_t i : right_items) {
      // A fill item runs to the window bottom, and each item is followed by a 2-pixel gap.
      const int h = p.requests[i].fill ? H - y : p.requests[i].height;
      r.requested[i] = place(right + 2, y, right_column_width, h);
      y += h + 2;
    }
  }

  const std::vector<size_t> row_items = placed_in(p, layout_slot::bottom_row);
  const bool bottom_row = !row_items.empty();
  const int left = lay_out_left_column(H, bottom_row, s, p, r);
  // Keeps the main area at least one pixel wide when the two columns overlap.
  if (right <= left) right = left + 1;
  const int main_width = right - left;
  r.left_edge = left;

  int y = bottom_row ? H - bottom_row_height : H;
  int x = left;
  for (size_t i : row_items) {
    // A fill item takes the rest of the row up to the window's right edge.
    const int w = p.requests[i].fill ? W - x : p.requests[i].width;
    r.requested[i] = place(x, y, w, bottom_row_height);
    x += w;
  }

  y = stack_strips(y, left, main_width, layout_slot::below_command_line, p, r);
  // The command line sits directly above the strips below it, at the configured height.
  y -= s.input_height;
  r.command_line = place(left, y, main_width, s.input_height);
  y = stack_strips(y, left, main_width, layout_slot::above_command_line, p, r);

  int top = 0;
  for (size_t i : placed_in(p, layout_slot::top_of_output)) {
    // Each top part takes its percent of the height still free above the strips: 30 percent of 500
    // gives 150, and a following 50 percent part then gets half of the remaining 350, which is
    // 175.
    r.requested[i] = place(left, top, main_width, (y - top) * p.requests[i].percent / 100);
    top += r.requested[i].height;
  }

  r.main_output = place(left, top, main_width, y - top);
  lay_out_corner(p, r);
  return r;
}
