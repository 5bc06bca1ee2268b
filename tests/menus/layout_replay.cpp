// Reads a "krel_mw::layout_now() - inputs: ..." line from the debug log on standard input and
// prints the rectangles the layout pass gives for it, one "name x y width height" line per shown
// part, so a GUI test can compare them with where the windows really went or read the screen
// inside one widget's rectangle.
#include <cstdio>
#include <string>

#include "client/layout/layout_inputs_text.h"

int main() {
  char buffer[4096];
  if (!std::fgets(buffer, sizeof buffer, stdin)) return 2;
  int width = 0, height = 0;
  layout_settings settings;
  layout_parts parts;
  if (!parse_layout_inputs(buffer, width, height, settings, parts)) return 1;
  layout_result r = lay_out_widgets(width, height, settings, parts);
  const struct {
    const char* name;
    const layout_rect& rect;
  } shown[] = {
      {"main_output", r.main_output},     {"command_line", r.command_line}, {"fkey_panel", r.fkey_panel},
      {"popup_buttons", r.popup_buttons}, {"status_bar", r.status_bar},     {"hint_panel", r.hint_panel},
      {"direction_panel", r.direction_panel}, {"map_display", r.map_display}, {"group_display", r.group_display},
      {"channel_window", r.channel_window},   {"find_bar", r.find_bar},
  };
  for (const auto& s : shown) {
    if (s.rect.shown) std::printf("%s %d %d %d %d\n", s.name, s.rect.x, s.rect.y, s.rect.width, s.rect.height);
  }
  // A part's own request by its index: "request0" for the first.
  for (size_t i = 0; i < r.requested.size(); ++i) {
    const layout_rect& q = r.requested[i];
    if (q.shown) std::printf("request%zu %d %d %d %d\n", i, q.x, q.y, q.width, q.height);
  }
  // The status display keeps its last place when none of its parts is drawn.
  if (r.status_display_placed) {
    const layout_rect& d = r.status_display;
    std::printf("status_display %d %d %d %d\n", d.x, d.y, d.width, d.height);
  }
  return 0;
}
