// null_output_display: an output display that shows nothing and answers as an empty, clean one
// (top line 0, never dirty). A stand-in derives from it and overrides only the calls it cares
// about, so a change to output_display is made here once, not in every stand-in.
#pragma once

#include "client/display/output_display.h"

class null_output_display : public output_display {
 public:
  void write_ansi_text(const char*, int) override {}
  void write_text(const char*) override {}
  void set_ansi_codes(int, int) override {}
  void reset_colors() override {}
  void refresh_display() override {}
  void follow_view() override {}
  void scroll_to_end() override {}
  int top_line() override { return 0; }
  void set_top_line(int) override {}
  void suspend_updates() override {}
  void resume_updates() override {}
  void clear_all() override {}
  void debug_fill() override {}
  void set_linewrap(int) override {}
  void parse_colorflash(const char*) override {}
  void flash_border() override {}
  bool is_dirty() override { return false; }
  void clear_dirty() override {}
};
