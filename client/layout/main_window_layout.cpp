#include "client/layout/main_window_layout.h"

#include <algorithm>

namespace {

layout_rect place(int x, int y, int width, int height) {
  // The toolkit refuses empty windows; every placement keeps at least one pixel.
  return layout_rect{true, x, y, std::max(1, width), std::max(1, height)};
}

// The map and, below it, the group display against the scrollback's right edge. Without a map the
// group display takes a fifth of the text width; sizes are kept as the parts chose them.
void dock_into_output(const layout_settings& s, const layout_parts& p, layout_result& r) {
  if (s.layout != window_layout::embedded) return;
  const int client_width = r.main_output.width - p.main_output_scroll_bar;
  int w = client_width / 5, m = 10, a = 0;
  if (p.map_display) {
    w = p.map_width;
    a = p.map_height;
    m = 2 * p.map_border;
  }
  int group_top = m;
  if (p.map_display && s.automap_docked) {
    const bool visible = s.automap_display && s.playing;
    r.map_in_output = layout_rect{visible, client_width - w - m, m, w, a};
    if (visible) {
      group_top = m + a + layout_sizes::map_group_gap;
      r.output_text_clear_left = r.map_in_output.x;
    }
  }
  if (p.group_display) {
    const bool visible = s.group_status_display != 0 && p.group_has_members;
    r.group_in_output = layout_rect{visible, client_width - w - m, group_top, w, p.group_height};
    if (visible)
      r.output_text_clear_left = r.output_text_clear_left ? std::min(r.output_text_clear_left, r.group_in_output.x)
                                                          : r.group_in_output.x;
  }
}

}  // namespace

layout_result lay_out_widgets(int width, int height, const layout_settings& s, const layout_parts& p) {
  using namespace layout_sizes;
  layout_result r;
  const int W = width;
  const int H = height;
  int right = W;
  int top = 0;
  int bottom = H;

  const bool direction_on = p.direction_panel && s.direction_button_enable;
  const bool hint_on = p.hint_panel && s.hint_button_enable;
  if (direction_on || hint_on) {
    right = W - right_column_reserve;
    int y = 2;
    if (direction_on) {
      r.direction_panel = place(right + 2, 2, right_column_width, direction_panel_height);
      y = direction_panel_height + 4;
    }
    if (hint_on) r.hint_panel = place(right + 2, y, right_column_width, H - y);
  }

  const bool fkey_on = p.fkey_panel && s.fkey_button_display;
  const bool popups_on = p.popup_buttons && s.popup_display;
  const bool button_row = fkey_on || popups_on;
  const bool map_docked_shown = p.map_display && s.automap_display && s.automap_docked;
  const bool group_on = p.group_display && s.group_status_display != 0;
  const bool column_layout = s.layout != window_layout::embedded;

  if (s.layout == window_layout::left_top) {
    int column = left_column_width;
    int y = 2;
    if (map_docked_shown) {
      r.map_display = place(2, 2, p.map_width, p.map_height);
      column = p.map_width;
      y = p.map_height + 2 + map_group_gap;
    }
    if (group_on) r.group_display = place(2, y, column, p.group_height);
  } else if (s.layout == window_layout::left_bottom) {
    int column = left_column_width;
    if (map_docked_shown) {
      r.map_display = place(2, H - p.map_height - 2, p.map_width, p.map_height);
      column = p.map_width;
      bottom = H - p.map_height - 2 - map_group_gap;
    } else {
      bottom = button_row ? H - button_row_height - 2 : H - 2;
    }
    if (group_on) {
      bottom -= p.group_height;
      r.group_display = place(2, bottom, column, p.group_height);
    }
  }

  int left = 0;
  if (column_layout) {
    if (map_docked_shown) {
      left = p.map_width + 4;
    } else if (group_on) {
      left = main_left_beside_group;
    }
  }
  if (right <= left) right = left + 1;
  const int main_width = right - left;
  r.left_edge = left;

  int y = button_row ? H - button_row_height : H;
  int x = left;
  if (fkey_on) {
    r.fkey_panel = place(left, y, fkey_panel_width, button_row_height);
    x = left + fkey_panel_width;
  }
  if (popups_on) r.popup_buttons = place(x, y, W - x, button_row_height);

  if (p.status_bar && s.status_bar) {
    y -= status_bar_height;
    r.status_bar = place(left, y, main_width, status_bar_height);
  }

  y -= s.input_height;
  r.command_line = place(left, y, main_width, s.input_height);

  if (p.find_bar) {
    y -= find_bar_height;
    r.find_bar = place(left, y, main_width, find_bar_height);
  }

  r.requested.resize(p.requests.size());
  for (size_t i = 0; i < p.requests.size(); ++i) {
    const layout_request& request = p.requests[i];
    if (request.slot != layout_slot::above_command_line || request.height <= 0) continue;
    y -= request.height;
    r.requested[i] = place(left, y, main_width, request.height);
  }

  if (p.status_display) {
    r.status_hp_part = s.hpbar_enable;
    r.status_exp_part = s.exp_display;
    if (s.enemy_hpbar_enable) {
      r.status_enemy_part = true;
      const int rows = s.hpbar_enable ? 2 * status_row_height : status_row_height;
      y -= rows;
      r.status_display = place(left, y, main_width, rows);
      r.status_display_placed = true;
    } else if (s.hpbar_enable || s.exp_display) {
      y -= status_row_height;
      r.status_display = place(left, y, main_width, status_row_height);
      r.status_display_placed = true;
    }
  }

  if (p.channel_window && s.playing && s.channel_window_enable) {
    int channel_height = y * s.channel_window_height / 100;
    if (y * s.channel_window_height < 100) channel_height = 1;
    r.channel_window = place(left, 0, main_width, channel_height);
    top = r.channel_window.height;
  }

  r.main_output = place(left, top, main_width, y - top);
  dock_into_output(s, p, r);
  return r;
}
