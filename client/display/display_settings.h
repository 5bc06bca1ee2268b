// The character-configuration values the display windows read. Filled with the defaults until the
// configuration registry provides them (the setters there copy their values in here).
#pragma once

struct krel_display_settings {
  bool mw_scrollbar_enable = true;
  bool compact_mode = false;
  bool colorflash_enable = true;
  int color_display_mode = 0;  // font_colors_setting: 0 default, 1 bright, 2 ZMud, 3 GMud
  int text_font_size = 9;
  int button_font_size = 9;
  int current_theme = 1;
  bool button_tooltips = true;
  bool linewrap = true;
  bool url_hotlinking = true;  // links in the text are clickable
};

krel_display_settings& display_settings();
