/*
 * Stacks the automap and group windows at the client's right edge. The group sits 10 below a
 * visible docked automap, otherwise at the margin. Without an automap the column is a fifth of the
 * client wide and the margin is 10.
 */
#include "client/display/dock_layout.h"

krel_dock_layout compute_dock_layout(const krel_dock_inputs& in) {
  krel_dock_layout out;
  int w, m, a = 0;
  if (in.has_automap) {
    w = in.automap_width;
    a = in.automap_height;
    m = 2 * in.automap_border;
  } else {
    w = in.client_width / 5;
    m = 10;
  }
  int group_top = m;
  if (in.has_automap && in.automap_docked_here) {
    out.automap = {in.automap_visible, in.client_width - w - m, m, w, a};
    if (in.automap_visible) group_top = m + a + 10;
  }
  if (in.group_docked_here)
    out.group = {in.group_visible, in.client_width - w - m, group_top, w, in.group_required_height};
  return out;
}
