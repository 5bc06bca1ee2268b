// The layout pass as a table: client size, settings and the parts the window has in; the
// rectangles every part gets out.
#include <gtest/gtest.h>

#include "client/layout/main_window_layout.h"

void PrintTo(const layout_rect& r, std::ostream* os) {
  if (!r.shown) {
    *os << "hidden";
    return;
  }
  *os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

namespace {

layout_parts every_part(int map_width = 200, int map_height = 200, int group_height = 60) {
  layout_parts p;
  p.direction_panel = p.hint_panel = p.fkey_panel = p.popup_buttons = true;
  p.status_bar = p.status_display = p.channel_window = p.group_display = p.map_display = true;
  p.map_width = map_width;
  p.map_height = map_height;
  p.group_height = group_height;
  return p;
}

layout_rect at(int x, int y, int w, int h) { return layout_rect{true, x, y, w, h}; }

const layout_rect hidden{};

TEST(layout, left_bottom_with_everything_on_and_a_docked_map) {
  layout_settings s;  // layout 2, every panel on
  layout_result r = lay_out_widgets(984, 728, s, every_part(209, 209));
  // Right column: direction panel above the hint panel.
  EXPECT_EQ(r.direction_panel, at(885, 2, 97, 130));
  EXPECT_EQ(r.hint_panel, at(885, 134, 97, 728 - 134));
  // The map in the bottom-left corner, the group display above it.
  EXPECT_EQ(r.map_display, at(2, 728 - 209 - 2, 209, 209));
  EXPECT_EQ(r.group_display, at(2, 728 - 209 - 12 - 60, 209, 60));
  // The main area starts right of the map; the button row too.
  EXPECT_EQ(r.left_edge, 213);
  EXPECT_EQ(r.fkey_panel, at(213, 682, 358, 46));
  EXPECT_EQ(r.popup_buttons, at(213 + 358, 682, 984 - 213 - 358, 46));
  const int main_width = 883 - 213;
  EXPECT_EQ(r.status_bar, at(213, 682 - 21, main_width, 21));
  EXPECT_EQ(r.command_line, at(213, 661 - 24, main_width, 24));
  EXPECT_EQ(r.status_display, at(213, 637 - 42, main_width, 42));
  EXPECT_TRUE(r.status_enemy_part && r.status_hp_part && r.status_exp_part);
  EXPECT_EQ(r.channel_window, hidden) << "not playing yet";
  EXPECT_EQ(r.main_output, at(213, 0, main_width, 595));
}

TEST(layout, left_top_without_the_map_starts_the_main_area_beside_the_group_display) {
  layout_settings s;
  s.layout = window_layout::left_top;
  s.automap_display = false;
  layout_result r = lay_out_widgets(984, 728, s, every_part());
  EXPECT_EQ(r.map_display, hidden);
  EXPECT_EQ(r.group_display, at(2, 2, 160, 60));
  EXPECT_EQ(r.left_edge, 164);
  EXPECT_EQ(r.main_output.x, 164);

  s.automap_display = true;
  r = lay_out_widgets(984, 728, s, every_part(150, 120));
  EXPECT_EQ(r.map_display, at(2, 2, 150, 120));
  EXPECT_EQ(r.group_display, at(2, 132, 150, 60)) << "ten pixels below the map";
  EXPECT_EQ(r.left_edge, 154);
}

TEST(layout, embedded_layout_leaves_map_and_group_to_the_scrollback) {
  layout_settings s;
  s.layout = window_layout::embedded;
  layout_result r = lay_out_widgets(984, 728, s, every_part());
  EXPECT_EQ(r.map_display, hidden);
  EXPECT_EQ(r.group_display, hidden);
  EXPECT_EQ(r.left_edge, 0);
  EXPECT_EQ(r.main_output.x, 0);
  EXPECT_EQ(r.main_output.width, 883);
}

TEST(layout, a_window_narrower_than_both_columns_keeps_a_main_width_of_one) {
  layout_settings s;
  s.layout = window_layout::left_top;
  s.automap_display = false;
  layout_result r = lay_out_widgets(200, 400, s, every_part());
  EXPECT_EQ(r.left_edge, 164);
  EXPECT_EQ(r.main_output.x, 164);
  EXPECT_EQ(r.main_output.width, 1);
  EXPECT_EQ(r.command_line.width, 1);
  // Too short for the stack of rows: every placement keeps at least one pixel.
  r = lay_out_widgets(200, 50, s, every_part());
  EXPECT_GE(r.main_output.height, 1);
  EXPECT_GE(r.hint_panel.height, 1);
}

TEST(layout, parts_the_window_does_not_have_take_no_space) {
  layout_settings s;  // every setting on
  layout_parts only_text;  // just the command line and the scrollback
  layout_result r = lay_out_widgets(800, 600, s, only_text);
  EXPECT_EQ(r.command_line, at(0, 600 - 24, 800, 24));
  EXPECT_EQ(r.main_output, at(0, 0, 800, 576));
  EXPECT_EQ(r.direction_panel, hidden);
  EXPECT_EQ(r.status_bar, hidden);
  EXPECT_FALSE(r.status_display_placed);
}

TEST(layout, channel_window_only_while_playing) {
  layout_settings s;
  s.channel_window_enable = true;
  s.channel_window_height = 25;
  layout_parts p = every_part();
  layout_result before = lay_out_widgets(984, 728, s, p);
  EXPECT_EQ(before.channel_window, hidden);
  EXPECT_EQ(before.main_output.y, 0);

  s.playing = true;
  layout_result after = lay_out_widgets(984, 728, s, p);
  const int above_status = before.main_output.height;  // y of the status display
  EXPECT_EQ(after.channel_window, at(before.left_edge, 0, before.main_output.width, above_status * 25 / 100));
  EXPECT_EQ(after.main_output.y, after.channel_window.height);
  EXPECT_EQ(after.main_output.y + after.main_output.height, above_status);

  // A sliver of a window: the channel window keeps one row of pixels.
  layout_parts text_only;
  text_only.channel_window = true;
  s.channel_window_height = 10;
  s.input_height = 24;
  layout_result tiny = lay_out_widgets(300, 33, s, text_only);
  EXPECT_EQ(tiny.channel_window, at(0, 0, 300, 1)) << "9 x 10 is below 100";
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
    layout_settings s;
    s.hpbar_enable = c.hp;
    s.enemy_hpbar_enable = c.enemy;
    s.exp_display = c.exp;
    s.status_bar = false;
    s.fkey_button_display = s.popup_display = false;
    layout_parts p;
    p.status_display = true;
    layout_result r = lay_out_widgets(600, 400, s, p);
    EXPECT_EQ(r.status_display_placed, c.display_height != 0) << c.name;
    EXPECT_EQ(r.status_enemy_part, c.enemy) << c.name;
    if (c.display_height) {
      EXPECT_EQ(r.status_display, at(0, 376 - c.display_height, 600, c.display_height)) << c.name;
    }
    EXPECT_EQ(r.main_output.height, 376 - c.display_height) << c.name;
  }
}

// The open find bar takes a row between the command line and the status rows, in every layout.
TEST(layout, open_find_bar_sits_directly_above_the_command_line) {
  for (window_layout layout : {window_layout::embedded, window_layout::left_top, window_layout::left_bottom}) {
    layout_settings s;
    s.layout = layout;
    layout_parts p = every_part(209, 209);
    layout_result closed = lay_out_widgets(984, 728, s, p);
    p.find_bar = true;
    layout_result open = lay_out_widgets(984, 728, s, p);
    const int h = layout_sizes::find_bar_height;
    EXPECT_EQ(closed.find_bar, hidden);
    EXPECT_EQ(open.find_bar, at(open.left_edge, open.command_line.y - h, open.command_line.width, h));
    EXPECT_EQ(open.command_line, closed.command_line);
    EXPECT_EQ(open.status_display, at(closed.status_display.x, closed.status_display.y - h,
                                      closed.status_display.width, closed.status_display.height));
    EXPECT_EQ(open.main_output.height, closed.main_output.height - h);
  }
}

// A part's own request stacks above the command line (and an open find bar), as wide as it, in
// every layout; requests go up in the order the parts made them, and an empty one takes nothing.
TEST(layout, requested_strips_stack_above_the_command_line_and_find_bar) {
  for (window_layout layout : {window_layout::embedded, window_layout::left_top, window_layout::left_bottom}) {
    layout_settings s;
    s.layout = layout;
    layout_parts p = every_part(209, 209);
    p.find_bar = true;
    layout_result without = lay_out_widgets(984, 728, s, p);
    p.requests = {{layout_slot::above_command_line, 60}, {layout_slot::above_command_line, 0},
                  {layout_slot::above_command_line, 30}};
    layout_result with = lay_out_widgets(984, 728, s, p);
    ASSERT_EQ(with.requested.size(), 3u);
    EXPECT_TRUE(without.requested.empty());
    const layout_rect& find = with.find_bar;
    EXPECT_EQ(find, without.find_bar);
    EXPECT_EQ(with.requested[0], at(find.x, find.y - 60, find.width, 60));
    EXPECT_EQ(with.requested[1], hidden);
    EXPECT_EQ(with.requested[2], at(find.x, find.y - 90, find.width, 30));
    EXPECT_EQ(with.status_display.y, without.status_display.y - 90);
    EXPECT_EQ(with.main_output.height, without.main_output.height - 90);
  }
}

TEST(layout, left_bottom_without_map_sits_the_group_above_the_button_row) {
  layout_settings s;
  s.automap_display = false;
  layout_result r = lay_out_widgets(984, 728, s, every_part(0, 0, 80));
  EXPECT_EQ(r.group_display, at(2, 728 - 46 - 2 - 80, 160, 80));
  s.fkey_button_display = s.popup_display = false;
  r = lay_out_widgets(984, 728, s, every_part(0, 0, 80));
  EXPECT_EQ(r.group_display, at(2, 728 - 2 - 80, 160, 80));
  EXPECT_EQ(r.command_line.y + r.command_line.height + 21, 728) << "no button row: the status bar is at the bottom";
}

TEST(layout, hint_panel_alone_starts_at_the_top) {
  layout_settings s;
  s.direction_button_enable = false;
  layout_result r = lay_out_widgets(984, 728, s, every_part());
  EXPECT_EQ(r.direction_panel, hidden);
  EXPECT_EQ(r.hint_panel, at(885, 2, 97, 726));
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
  // The map is 300 x 250 with a border of 3; the group display wants 80.
  const dock_case cases[] = {
      {"map and group", embedded, true, true, true, true, 1, true, 0, at(694, 6, 300, 250), at(694, 266, 300, 80), 694},
      {"left of a scroll bar", embedded, true, true, true, true, 2, true, 20, at(674, 6, 300, 250),
       at(674, 266, 300, 80), 674},
      {"map switched off", embedded, true, true, false, true, 1, true, 0, off(694, 6, 300, 250), at(694, 6, 300, 80),
       694},
      {"map before playing", embedded, true, true, true, false, 1, true, 0, off(694, 6, 300, 250),
       at(694, 6, 300, 80), 694},
      {"map in its own frame", embedded, true, false, true, true, 1, true, 0, hidden, at(694, 6, 300, 80), 694},
      {"group display off", embedded, true, true, true, true, 0, true, 0, at(694, 6, 300, 250),
       off(694, 266, 300, 80), 694},
      {"group without members", embedded, true, true, true, true, 1, false, 0, at(694, 6, 300, 250),
       off(694, 266, 300, 80), 694},
      {"no map part", embedded, false, true, true, true, 1, true, 0, hidden, at(790, 10, 200, 80), 790},
      {"no map part, scroll bar", embedded, false, true, true, true, 1, true, 20, hidden, at(774, 10, 196, 80), 774},
      {"nothing shown", embedded, true, true, false, true, 0, true, 0, off(694, 6, 300, 250), off(694, 6, 300, 80), 0},
      {"left top", window_layout::left_top, true, true, true, true, 1, true, 0, hidden, hidden, 0},
      {"left top, map in its frame", window_layout::left_top, true, false, true, true, 1, true, 0, hidden, hidden, 0},
      {"left bottom", window_layout::left_bottom, true, true, true, true, 1, true, 0, hidden, hidden, 0},
      {"left bottom, map off", window_layout::left_bottom, true, true, false, true, 0, true, 0, hidden, hidden, 0},
  };
  for (const dock_case& c : cases) {
    layout_settings s;
    s.layout = c.layout;
    s.automap_docked = c.map_docked;
    s.automap_display = c.map_on;
    s.playing = c.playing;
    s.group_status_display = c.group_style;
    layout_parts p;
    p.map_display = c.map_part;
    p.map_width = 300;
    p.map_height = 250;
    p.map_border = 3;
    p.group_display = true;
    p.group_height = 80;
    p.group_has_members = c.members;
    p.main_output_scroll_bar = c.scroll_bar;
    layout_result r = lay_out_widgets(1000, 700, s, p);
    EXPECT_EQ(r.map_in_output, c.map) << c.name;
    EXPECT_EQ(r.group_in_output, c.group) << c.name;
    EXPECT_EQ(r.output_text_clear_left, c.clear_left) << c.name;
    if (c.layout == embedded) {
      EXPECT_EQ(r.main_output.width, 1000) << c.name << ": the scrollback's width is not narrowed";
      EXPECT_EQ(r.map_display, hidden) << c.name;
      EXPECT_EQ(r.group_display, hidden) << c.name;
    } else {
      EXPECT_EQ(r.map_display.shown, c.map_docked && c.map_on) << c.name << ": in the main window instead";
      EXPECT_EQ(r.group_display.shown, c.group_style != 0) << c.name;
    }
  }
}

}  // namespace

#include "client/layout/layout_inputs_text.h"

namespace {

TEST(layout_inputs_text, reads_back_what_it_wrote) {
  layout_settings s;
  s.layout = window_layout::left_top;
  s.automap_docked = false;
  s.group_status_display = 2;
  s.channel_window_height = 35;
  s.input_height = 48;
  s.playing = true;
  layout_parts p = every_part(177, 133, 91);
  p.hint_panel = false;
  p.find_bar = true;
  p.map_border = 4;
  p.group_has_members = true;
  p.main_output_scroll_bar = 17;
  p.requests = {{layout_slot::above_command_line, 60}, {layout_slot::above_command_line, 7}};
  std::string text = "krel_mw::layout_now() - inputs: " + describe_layout_inputs(1010, 707, s, p) + "\n";

  int width = 0, height = 0;
  layout_settings s2;
  layout_parts p2;
  ASSERT_TRUE(parse_layout_inputs(text.c_str(), width, height, s2, p2)) << text;
  EXPECT_EQ(width, 1010);
  EXPECT_EQ(height, 707);
  // Same inputs, same rectangles: every field made the trip.
  layout_result a = lay_out_widgets(1010, 707, s, p), b = lay_out_widgets(width, height, s2, p2);
  EXPECT_EQ(a.main_output, b.main_output);
  EXPECT_EQ(a.channel_window, b.channel_window);
  EXPECT_EQ(a.group_display, b.group_display);
  ASSERT_EQ(p2.requests.size(), 2u);
  EXPECT_EQ(p2.requests[1].height, 7);
  EXPECT_EQ(a.requested, b.requested);
  EXPECT_EQ(p2.map_width, 177);
  EXPECT_EQ(p2.map_border, 4);
  EXPECT_TRUE(p2.group_has_members);
  EXPECT_EQ(p2.main_output_scroll_bar, 17);
  EXPECT_EQ(p2.group_height, 91);
  EXPECT_FALSE(p2.hint_panel);
  EXPECT_TRUE(p2.find_bar);
  EXPECT_EQ(s2.group_status_display, 2);
  EXPECT_TRUE(s2.playing);
  EXPECT_FALSE(s2.automap_docked);

  EXPECT_FALSE(parse_layout_inputs("width=5 height=6", width, height, s2, p2)) << "fields missing";
  const std::string complete = describe_layout_inputs(1010, 707, s, layout_parts{});
  EXPECT_FALSE(parse_layout_inputs((complete + " request=9:10").c_str(), width, height, s2, p2)) << "unknown slot";
  EXPECT_FALSE(parse_layout_inputs((complete + " request=0").c_str(), width, height, s2, p2)) << "no height";
  ASSERT_TRUE(parse_layout_inputs(complete.c_str(), width, height, s2, p2));
  EXPECT_TRUE(p2.requests.empty()) << "requests of an earlier read do not stay";
  EXPECT_FALSE(parse_layout_inputs(nullptr, width, height, s2, p2));
}

}  // namespace
