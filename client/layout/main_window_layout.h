// The main window's placement pass as pure geometry. The window has no sizer: every child is
// placed in pixels from the client size, the character configuration and the sizes the map and
// group display choose for themselves. The window code only applies the rectangles, so every
// arrangement can be checked as a table without a display.
#pragma once

#include <vector>

enum class window_layout { embedded = 0, left_top = 1, left_bottom = 2 };

// The character configuration keys the placement reads.
struct layout_settings {
  window_layout layout = window_layout::left_bottom;
  bool automap_display = true;
  bool automap_docked = true;
  bool direction_button_enable = true;
  bool hint_button_enable = true;
  int group_status_display = 1;  // 0 off
  bool fkey_button_display = true;
  bool popup_display = true;
  bool status_bar = true;
  bool hpbar_enable = true;
  bool enemy_hpbar_enable = true;
  bool exp_display = true;
  bool channel_window_enable = false;
  int channel_window_height = 20;  // percent of the area above the status widgets
  int input_height = 24;
  bool playing = false;  // play state "playing": the channel window only shows then
};

// Where a part that is not one of the fixed fields below asks for its place, and how tall.
enum class layout_slot {
  above_command_line = 0,  // a strip as wide as the command line, stacked above it (and the find bar)
};
struct layout_request {
  layout_slot slot = layout_slot::above_command_line;
  int height = 0;  // 0 or less: nothing placed
};

// Which parts the window has and the sizes the map and group display chose. A part the window
// does not have takes no space, whatever its setting says.
struct layout_parts {
  bool direction_panel = false;
  bool hint_panel = false;
  bool fkey_panel = false;
  bool popup_buttons = false;
  bool status_bar = false;
  bool status_display = false;
  bool channel_window = false;
  bool group_display = false;
  bool map_display = false;
  int map_width = 0;
  int map_height = 0;
  int group_height = 0;
  bool find_bar = false;  // the scrollback's find bar, while it is open
  // Docking into the scrollback (layout 0): the map keeps twice its border from the scrollback's
  // edges, the group display shows only with members, and both stay left of a shown scroll bar.
  int map_border = 0;
  bool group_has_members = false;
  int main_output_scroll_bar = 0;  // width of the scroll bar the scrollback shows, 0 without
  // The requests of parts that bring their own place, in the order the parts made them; a part
  // keeps the index of its request to find its rectangle in layout_result::requested.
  std::vector<layout_request> requests;
};

struct layout_rect {
  bool shown = false;  // false: hide the window (its rectangle is meaningless)
  int x = 0, y = 0, width = 1, height = 1;
  bool operator==(const layout_rect&) const = default;
};

struct layout_result {
  layout_rect direction_panel, hint_panel;
  layout_rect map_display;    // only when docked into the main window (layouts 1 and 2)
  layout_rect group_display;  // only in its own area (layouts 1 and 2)
  layout_rect fkey_panel, popup_buttons;
  layout_rect status_bar;
  layout_rect command_line;
  layout_rect find_bar;  // directly above the command line
  // Not shown and not placed when no part of it is drawn: the window then stays where it was.
  layout_rect status_display;
  bool status_display_placed = false;
  bool status_enemy_part = false, status_hp_part = false, status_exp_part = false;
  layout_rect channel_window;
  layout_rect main_output;
  int left_edge = 0;
  // Layout 0: the map (when docked) and the group display sit in the scrollback's top-right
  // corner, in its client coordinates; the text keeps clear left of output_text_clear_left (0: the
  // whole width is text).
  layout_rect map_in_output, group_in_output;
  int output_text_clear_left = 0;
  // One rectangle per entry of layout_parts::requests, in the same order.
  std::vector<layout_rect> requested;
};

// Fixed sizes of the placement, in pixels.
namespace layout_sizes {
inline constexpr int right_column_reserve = 101;  // 97 wide, 2 from each side
inline constexpr int right_column_width = 97;
inline constexpr int direction_panel_height = 130;
inline constexpr int left_column_width = 160;
inline constexpr int main_left_beside_group = 164;
inline constexpr int map_group_gap = 10;
inline constexpr int button_row_height = 46;
inline constexpr int fkey_panel_width = 8 * 46 - 10;
inline constexpr int status_bar_height = 21;
inline constexpr int status_row_height = 21;
inline constexpr int find_bar_height = 26;
}  // namespace layout_sizes

// Places every part for a client area of width x height. The caller passes the last known size
// when the toolkit reports 0 for either dimension.
layout_result lay_out_widgets(int width, int height, const layout_settings& settings, const layout_parts& parts);
