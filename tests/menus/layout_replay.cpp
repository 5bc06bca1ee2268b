// Reads a "krel_mw::layout_now() - inputs: ..." line from the debug log on standard input and
// prints the rectangles the layout pass gives for it, one "name x y width height" line per shown
// rectangle ("main_output", "command_line", then "request0" for the first request a part made and
// so on), so a GUI test can compare them with where the windows really went or read the screen
// inside one widget's rectangle.
#include <cstdio>

#include "client/layout/layout_inputs_text.h"

int main() {
  char buffer[8192];
  if (!std::fgets(buffer, sizeof buffer, stdin)) return 2;
  int width = 0, height = 0;
  layout_settings settings;
  layout_parts parts;
  if (!parse_layout_inputs(buffer, width, height, settings, parts)) return 1;
  const layout_result r = lay_out_widgets(width, height, settings, parts);
  auto print = [](const char* name, size_t index, const layout_rect& q) {
    if (!q.shown) return;
    std::printf("%s", name);
    if (index != static_cast<size_t>(-1)) std::printf("%zu", index);
    std::printf(" %d %d %d %d\n", q.x, q.y, q.width, q.height);
  };
  print("main_output", static_cast<size_t>(-1), r.main_output);
  print("command_line", static_cast<size_t>(-1), r.command_line);
  for (size_t i = 0; i < r.requested.size(); ++i) print("request", i, r.requested[i]);
  return 0;
}
