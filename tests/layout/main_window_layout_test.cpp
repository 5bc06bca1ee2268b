// The layout pass as a table: client size, window settings and the requests the parts make from
// their own settings in; the rectangles every part gets out.
#include <gtest/gtest.h>

#include "client/layout/main_window_layout.h"
#include "client/widgets/automap/automap_layout.h"
#include "client/widgets/channel_window/channel_window_layout.h"
#include "client/widgets/direction_buttons/direction_buttons_layout.h"
#include "client/widgets/find_bar/find_bar_layout.h"
#include "client/widgets/fkey_buttons/fkey_buttons_layout.h"
#include "client/widgets/group_display/group_display_layout.h"
#include "client/widgets/hint_buttons/hint_buttons_layout.h"
#include "client/widgets/popups/popups_layout.h"
#include "client/widgets/status_bar/status_bar_layout.h"
#include "client/widgets/status_display/status_display_layout.h"

void PrintTo(const layout_rect& r, std::ostream* os) {
  if (!r.shown) *os << "hidden ";
  *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

// The parts' settings as the client keeps them (every panel on, layout 2, not playing) and the
// sizes the map and the group display choose.
struct part_settings {
  window_layout layout = window_layout::left_bottom;
  int input_height = 24;
  bool direction_buttons = true, hint_buttons = true, fkey_buttons = true, popup_buttons = true;
  bool status_bar = true, health_bars = true, enemy_bar = true, exp_bar = true;
  bool channel_window = false;
  int channel_percent = 20;
  bool playing = false;
  bool find_bar_open = false;
  bool map_part = true, map_switched_on = true, map_docked = true;
  int map_width = 200, map_height = 200, map_border = 0;
  int group_style = 1;
  int group_height = 60;
  bool group_members = false;
};

// Every part's rectangle, found by the index of the request it made.
struct window_rects {
  layout_result all;
  layout_rect find_bar, direction_buttons, hint_buttons, fkey_buttons, popup_buttons, channel_window, group_display,
      status_display, status_bar, map;
  std::vector<layout_rect> extra;  // the requests passed in, in order
};

// The requests the client's parts make, in the order of the client's part list, and the pass.
window_rects lay_out(int width, int height, const part_settings& s, const std::vector<layout_request>& extra = {}) {
  const bool in_scrollback = s.layout == window_layout::embedded;
  layout_parts p;
  const int find_bar = p.add(find_bar_layout(s.find_bar_open));
  const int direction = p.add(direction_buttons_layout(s.direction_buttons));
  const int hint = p.add(hint_buttons_layout(s.hint_buttons));
  const int fkeys = p.add(fkey_buttons_layout(s.fkey_buttons));
  const int popups = p.add(popup_buttons_layout(s.popup_buttons));
  const int channel = p.add(channel_window_layout(s.channel_window, s.playing, s.channel_percent));
  const int group = p.add(group_display_layout(in_scrollback, s.group_style, s.group_members, s.group_height));
  const int status_display = p.add(status_display_layout(s.enemy_bar, s.health_bars, s.exp_bar));
  const int status_bar = p.add(status_bar_layout(s.status_bar));
  const int map = s.map_part ? p.add(automap_layout(s.layout, {.docked = s.map_docked,
                                                               .switched_on = s.map_switched_on,
                                                               .playing = s.playing,
                                                               .width = s.map_width,
                                                               .height = s.map_height,
                                                               .border = s.map_border}))
                             : -1;
  std::vector<int> extra_index;
  for (const layout_request& q : extra) extra_index.push_back(p.add(q));
  layout_settings window;
  window.layout = s.layout;
  window.input_height = s.input_height;
  window_rects w;
  w.all = lay_out_widgets(width, height, window, p);
  const layout_result& r = w.all;
  w.find_bar = r.of(find_bar);
  w.direction_buttons = r.of(direction);
  w.hint_buttons = r.of(hint);
  w.fkey_buttons = r.of(fkeys);
  w.popup_buttons = r.of(popups);
  w.channel_window = r.of(channel);
  w.group_display = r.of(group);
  w.status_display = r.of(status_display);
  w.status_bar = r.of(status_bar);
  w.map = r.of(map);
  for (int i : extra_index) w.extra.push_back(r.of(i));
  return w;
}

part_settings sizes(int map_width, int map_height, int group_height = 60) {
  part_settings s;
  s.map_width = map_width;
  s.map_height = map_height;
  s.group_height = group_height;
  return s;
}

layout_rect at(int x, int y, int w, int h) { return layout_rect{true, x, y, w, h}; }

const layout_rect hidden{};

TEST(layout, left_bottom_with_everything_on_and_a_docked_map) {
  const window_rects w = lay_out(984, 728, sizes(209, 209));
  // Right column: direction panel above the hint panel.
  EXPECT_EQ(w.direction_buttons, at(885, 2, 97, 130));
  EXPECT_EQ(w.hint_buttons, at(885, 134, 97, 728 - 134));
  // The map in the bottom-left corner, the group display above it.
  EXPECT_EQ(w.map, at(2, 728 - 209 - 2, 209, 209));
  EXPECT_EQ(w.group_display, at(2, 728 - 209 - 12 - 60, 209, 60));
  // The main area starts right of the map; the button row too.
  EXPECT_EQ(w.all.left_edge, 213);
  EXPECT_EQ(w.fkey_buttons, at(213, 682, 358, 46));
  EXPECT_EQ(w.popup_buttons, at(213 + 358, 682, 984 - 213 - 358, 46));
  const int main_width = 883 - 213;
  EXPECT_EQ(w.status_bar, at(213, 682 - 21, main_width, 21));
  EXPECT_EQ(w.all.command_line, at(213, 661 - 24, main_width, 24));
  EXPECT_EQ(w.status_display, at(213, 637 - 42, main_width, 42));
  EXPECT_EQ(w.channel_window, hidden) << "not playing yet";
  EXPECT_EQ(w.all.main_output, at(213, 0, main_width, 595));
}

TEST(layout, left_top_without_the_map_starts_the_main_area_beside_the_group_display) {
  part_settings s;
  s.layout = window_layout::left_top;
  s.map_switched_on = false;
  window_rects w = lay_out(984, 728, s);
  EXPECT_EQ(w.map, hidden);
  EXPECT_EQ(w.group_display, at(2, 2, 160, 60));
  EXPECT_EQ(w.all.left_edge, 164);
  EXPECT_EQ(w.all.main_output.x, 164);

  s = sizes(150, 120);
  s.layout = window_layout::left_top;
  w = lay_out(984, 728, s);
  EXPECT_EQ(w.map, at(2, 2, 150, 120));
  EXPECT_EQ(w.group_display, at(2, 132, 150, 60)) << "ten pixels below the map";
  EXPECT_EQ(w.all.left_edge, 154);
}

TEST(layout, embedded_layout_leaves_map_and_group_to_the_scrollback) {
  part_settings s;
  s.layout = window_layout::embedded;
  const window_rects w = lay_out(984, 728, s);
  EXPECT_EQ(w.all.left_edge, 0);
  EXPECT_EQ(w.all.main_output.x, 0);
  EXPECT_EQ(w.all.main_output.width, 883);
  EXPECT_FALSE(w.map.shown) << "in the corner only while playing";
  EXPECT_FALSE(w.group_display.shown) << "in the corner only with members";
}

TEST(layout, a_window_narrower_than_both_columns_keeps_a_main_width_of_one) {
  part_settings s;
  s.layout = window_layout::left_top;
  s.map_switched_on = false;
  window_rects w = lay_out(200, 400, s);
  EXPECT_EQ(w.all.left_edge, 164);
  EXPECT_EQ(w.all.main_output.x, 164);
  EXPECT_EQ(w.all.main_output.width, 1);
  EXPECT_EQ(w.all.command_line.width, 1);
  // Too short for the stack of rows: every placement keeps at least one pixel.
  w = lay_out(200, 50, s);
  EXPECT_GE(w.all.main_output.height, 1);
  EXPECT_GE(w.hint_buttons.height, 1);
}

TEST(layout, without_requests_the_scrollback_and_command_line_take_the_window) {
  const layout_result r = lay_out_widgets(800, 600, layout_settings{}, layout_parts{});
  EXPECT_EQ(r.command_line, at(0, 600 - 24, 800, 24));
  EXPECT_EQ(r.main_output, at(0, 0, 800, 576));
  EXPECT_TRUE(r.requested.empty());
  EXPECT_EQ(r.of(0), hidden) << "an index the pass did not give";
  EXPECT_EQ(r.of(-1), hidden);
}

TEST(layout, channel_window_only_while_playing) {
  part_settings s;
  s.channel_window = true;
  s.channel_percent = 25;
  const window_rects before = lay_out(984, 728, s);
  EXPECT_EQ(before.channel_window, hidden);
  EXPECT_EQ(before.all.main_output.y, 0);

  s.playing = true;
  const window_rects after = lay_out(984, 728, s);
  const int above_status = before.all.main_output.height;  // y of the status display
  EXPECT_EQ(after.channel_window,
            at(before.all.left_edge, 0, before.all.main_output.width, above_status * 25 / 100));
  EXPECT_EQ(after.all.main_output.y, after.channel_window.height);
  EXPECT_EQ(after.all.main_output.y + after.all.main_output.height, above_status);

  // A sliver of a window: the channel window keeps one row of pixels.
  layout_parts text_only;
  const int channel = text_only.add(channel_window_layout(true, true, 10));
  const layout_result tiny = lay_out_widgets(300, 33, layout_settings{}, text_only);
  EXPECT_EQ(tiny.of(channel), at(0, 0, 300, 1)) << "9 x 10 is below 100";
}

// Each switch of the status rows changes where the scrollback ends.
TEST(layout, status_rows_follow_their_switches) {
  struct row_case {
    const char* name;
    bool hp, enemy, exp;
    int display_height;  // 0: not placed
  };
  const row_case cases[] = {
      {"all on", true, true, true, 42},      {"enemy without health bars", false, true, false, 21},
      {"health bars only", true, false, false, 21}, {"experience only", false, false, true, 21},
      {"nothing drawn", false, false, false, 0},
  };
  for (const row_case& c : cases) {
    layout_parts p;
    const int display = p.add(status_display_layout(c.enemy, c.hp, c.exp));
    EXPECT_EQ(display >= 0, c.display_height != 0) << c.name << ": nothing drawn asks for no place";
    const layout_result r = lay_out_widgets(600, 400, layout_settings{}, p);
    if (c.display_height) {
      EXPECT_EQ(r.of(display), at(0, 376 - c.display_height, 600, c.display_height)) << c.name;
    }
    EXPECT_EQ(r.main_output.height, 376 - c.display_height) << c.name;
  }
}

// The open find bar takes a row between the command line and the status rows, in every layout.
TEST(layout, open_find_bar_sits_directly_above_the_command_line) {
  for (window_layout layout : {window_layout::embedded, window_layout::left_top, window_layout::left_bottom}) {
    part_settings s = sizes(209, 209);
    s.layout = layout;
    const window_rects closed = lay_out(984, 728, s);
    s.find_bar_open = true;
    const window_rects open = lay_out(984, 728, s);
    const int h = find_bar_height;
    EXPECT_EQ(closed.find_bar, hidden);
    EXPECT_EQ(open.find_bar, at(open.all.left_edge, open.all.command_line.y - h, open.all.command_line.width, h));
    EXPECT_EQ(open.all.command_line, closed.all.command_line);
    EXPECT_EQ(open.status_display, at(closed.status_display.x, closed.status_display.y - h,
                                      closed.status_display.width, closed.status_display.height));
    EXPECT_EQ(open.all.main_output.height, closed.all.main_output.height - h);
  }
}

// A strip another part asks for (the lag meter, the screen reader's mirror) stacks above the
// command line and an open find bar, below the status display, as wide as the command line, in
// every layout; strips go up in the order the parts asked, and an empty one takes nothing.
TEST(layout, requested_strips_stack_above_the_command_line_and_find_bar) {
  for (window_layout layout : {window_layout::embedded, window_layout::left_top, window_layout::left_bottom}) {
    part_settings s = sizes(209, 209);
    s.layout = layout;
    s.find_bar_open = true;
    const window_rects without = lay_out(984, 728, s);
    const window_rects with = lay_out(984, 728, s,
                                      {{.slot = layout_slot::above_command_line, .height = 60},
                                       {.slot = layout_slot::above_command_line, .height = 0},
                                       {.slot = layout_slot::above_command_line, .height = 30}});
    ASSERT_EQ(with.extra.size(), 3u);
    const layout_rect& find = with.find_bar;
    EXPECT_EQ(find, without.find_bar);
    EXPECT_EQ(with.extra[0], at(find.x, find.y - 60, find.width, 60));
    EXPECT_EQ(with.extra[1], hidden);
    EXPECT_EQ(with.extra[2], at(find.x, find.y - 90, find.width, 30));
    EXPECT_EQ(with.status_display.y, without.status_display.y - 90);
    EXPECT_EQ(with.all.main_output.height, without.all.main_output.height - 90);
  }
}

TEST(layout, left_bottom_without_map_sits_the_group_above_the_button_row) {
  part_settings s = sizes(0, 0, 80);
  s.map_switched_on = false;
  window_rects w = lay_out(984, 728, s);
  EXPECT_EQ(w.group_display, at(2, 728 - 46 - 2 - 80, 160, 80));
  s.fkey_buttons = s.popup_buttons = false;
  w = lay_out(984, 728, s);
  EXPECT_EQ(w.group_display, at(2, 728 - 2 - 80, 160, 80));
  EXPECT_EQ(w.all.command_line.y + w.all.command_line.height + 21, 728)
      << "no button row: the status bar is at the bottom";
}

TEST(layout, hint_panel_alone_starts_at_the_top) {
  part_settings s;
  s.direction_buttons = false;
  const window_rects w = lay_out(984, 728, s);
  EXPECT_EQ(w.direction_buttons, hidden);
  EXPECT_EQ(w.hint_buttons, at(885, 2, 97, 726));
}

// Layout 0 docks the map and the group display into the scrollback's top-right corner, in its
// client coordinates: the map twice its border from the edges, the group display ten below a shown
// map (else where the map would be) and as wide as the map, or a fifth of the text width 10 from
// the edges without a map part; both left of a shown scroll bar. The text keeps clear of whatever
// is shown. Layouts 1 and 2 dock nothing into the scrollback.
TEST(layout, map_and_group_docked_in_the_scrollback) {
  struct dock_case {
    const char* name;
    window_layout layout;
    bool map_part, map_docked, map_on, playing;
    int group_style;
    bool members;
    int scroll_bar;
    layout_rect map, group;
    int clear_left;
  };
  auto off = [](int x, int y, int w, int h) { return layout_rect{false, x, y, w, h}; };
  const window_layout embedded = window_layout::embedded;
  // The map is 300 x 250 with a border of 3; the group display wants 80. A floating map keeps
  // setting the corner's size; where it would go is then of no use to it.
  const dock_case cases[] = {
      {"map and group", embedded, true, true, true, true, 1, true, 0, at(694, 6, 300, 250), at(694, 266, 300, 80), 694},
      {"left of a scroll bar", embedded, true, true, true, true, 2, true, 20, at(674, 6, 300, 250),
       at(674, 266, 300, 80), 674},
      {"map switched off", embedded, true, true, false, true, 1, true, 0, off(694, 6, 300, 250), at(694, 6, 300, 80),
       694},
      {"map before playing", embedded, true, true, true, false, 1, true, 0, off(694, 6, 300, 250),
       at(694, 6, 300, 80), 694},
      {"map in its own frame", embedded, true, false, true, true, 1, true, 0, off(694, 6, 300, 250),
       at(694, 6, 300, 80), 694},
      {"group display off", embedded, true, true, true, true, 0, true, 0, at(694, 6, 300, 250),
       off(694, 266, 300, 80), 694},
      {"group without members", embedded, true, true, true, true, 1, false, 0, at(694, 6, 300, 250),
       off(694, 266, 300, 80), 694},
      {"no map part", embedded, false, true, true, true, 1, true, 0, hidden, at(790, 10, 200, 80), 790},
      {"no map part, scroll bar", embedded, false, true, true, true, 1, true, 20, hidden, at(774, 10, 196, 80), 774},
      {"nothing shown", embedded, true, true, false, true, 0, true, 0, off(694, 6, 300, 250), off(694, 6, 300, 80), 0},
      {"left top", window_layout::left_top, true, true, true, true, 1, true, 0, at(2, 2, 300, 250),
       at(2, 262, 300, 80), 0},
      {"left top, map in its frame", window_layout::left_top, true, false, true, true, 1, true, 0, hidden,
       at(2, 2, 160, 80), 0},
      {"left bottom", window_layout::left_bottom, true, true, true, true, 1, true, 0, at(2, 448, 300, 250),
       at(2, 358, 300, 80), 0},
      {"left bottom, map off", window_layout::left_bottom, true, true, false, true, 0, true, 0, hidden, hidden, 0},
  };
  for (const dock_case& c : cases) {
    const bool in_scrollback = c.layout == embedded;
    layout_parts p;
    p.output_scroll_bar = c.scroll_bar;
    const int group = p.add(group_display_layout(in_scrollback, c.group_style, c.members, 80));
    const int map = c.map_part ? p.add(automap_layout(c.layout, {.docked = c.map_docked,
                                                                 .switched_on = c.map_on,
                                                                 .playing = c.playing,
                                                                 .width = 300,
                                                                 .height = 250,
                                                                 .border = 3}))
                               : -1;
    layout_settings s;
    s.layout = c.layout;
    const layout_result r = lay_out_widgets(1000, 700, s, p);
    EXPECT_EQ(r.of(map), c.map) << c.name;
    EXPECT_EQ(r.of(group), c.group) << c.name;
    EXPECT_EQ(r.output_text_clear_left, c.clear_left) << c.name;
    if (in_scrollback) {
      EXPECT_EQ(r.main_output.width, 1000) << c.name << ": the scrollback's width is not narrowed";
    }
  }
}

}  // namespace
