// Where the main output window puts the two windows the main window may dock into it: the
// automap display and, below it, the group display, both against the right edge.
#pragma once

struct krel_dock_inputs {
  int client_width = 0;
  bool has_automap = false;          // the main window has an automap display at all
  bool automap_docked_here = false;
  int automap_width = 0, automap_height = 0, automap_border = 0;
  bool automap_visible = false;      // logged in and the automap display enabled
  bool group_docked_here = false;
  bool group_visible = false;        // group status display on and something to show
  int group_required_height = 0;
};

struct krel_dock_rect {
  bool shown = false;
  int x = 0, y = 0, width = 0, height = 0;
};

struct krel_dock_layout {
  krel_dock_rect automap;
  krel_dock_rect group;
};

krel_dock_layout compute_dock_layout(const krel_dock_inputs& in);
