// What the dispatch of tagged items, key/value events and configuration commands reaches, as one
// narrow interface per window or widget. The main window implements the ones for things it has
// (the output displays, the command line, itself) over the real objects; each widget implements
// its own when it lands. Until then the base class stands in: every call is logged at debug
// level 3, so nothing the server sends is dropped unseen.
#pragma once

#include <cstring>

#include "client/dispatch/play_state.h"
#include "client/display/output_display.h"

// The main output window before it exists or after it is gone: text is dropped (and traced at
// level 3), never written to a window that is not there.
class dropped_output : public output_display {
 public:
  void write_ansi_text(const char* bytes, int length) override;
  void write_text(const char* text) override;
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

class command_line_sink {
 public:
  virtual ~command_line_sink() = default;
  virtual void hide_input();
  virtual void show_input();
  virtual void select_history(const char* name);
  virtual void set_pushthrough(int on);
  // The input window's frame flash.
  virtual void flash_frame();
};

// The main window's own state and operations.
class dispatch_window {
 public:
  virtual ~dispatch_window() = default;
  virtual ::play_state play_state() = 0;
  virtual void set_play_state(::play_state state) = 0;
  virtual void set_title(const char* title) = 0;
  // layout_pending: the widgets are laid out at the next tick, then the status report follows.
  virtual void request_layout() = 0;
  virtual bool status_report_pending() = 0;
  virtual void clear_status_report_pending() = 0;
  // The single entry of every command line (echo 0: sent without local echo).
  virtual void process_command_line(const char* text, int echo) = 0;
  virtual void ring_bell() = 0;
  // Map menu entries enabled by automap_display, and the map shown or hidden to match.
  virtual void update_map_entries() = 0;
  // The map display switched on or off the way the menu does it (setter, mark, entries, layout).
  virtual void set_map_display(int on) = 0;
};

class group_sink {
 public:
  virtual ~group_sink() = default;
  // One status update: every line a member. Returns 1 when the display's height changed.
  virtual int update_group(const char* text);
  virtual void clear_group();
};

// One entry of the map's terrain table: colours as 0xRRGGBB.
struct terrain_entry {
  unsigned base_colour = 0;
  unsigned spare_colour = 0;
  unsigned second_colour = 0;
  unsigned third_colour = 0;
};

class automap_sink {
 public:
  virtual ~automap_sink() = default;
  virtual void queue_socket_data(const char* text, int length);
  virtual void set_area_name(const char* text);
  // Direction index 0..7.
  virtual void wall_bump(int direction);
  virtual void set_combat(int on);
  virtual void set_exits(int mask);
  virtual void start_border_flash();
  virtual void clear_map();
  virtual void set_terrain_table(const terrain_entry* entries, int count);
  // Control [ and ]: the map one zoom step smaller (-1) or larger (+1).
  virtual void step_size(int delta);
};

// A popup window definition as the server sends it.
struct popup_definition {
  const char* name = "";
  const char* display_name = "";
  int width = 0;
  int height = 0;
  const char* command = "";
  const char* options = "";
};

class popup_sink {
 public:
  virtual ~popup_sink() = default;
  // The display of the popup with that name, or null.
  virtual output_display* find_window_display(const char* name);
  virtual void flash_buttons();
  virtual void create_window(const popup_definition& definition);
  // Every popup and its display goes. Called through dispatch_router::destroy_all_popups, which
  // first takes the output target back from a popup display.
  virtual void destroy_all();
  // Control 1-0 while playing: the popup with that button number (1 .. 10) opens or closes.
  virtual void toggle_popup(int number);
};

// The tabbed channel window.
class channel_sink {
 public:
  virtual ~channel_sink() = default;
  virtual void begin_text_batch();
  virtual void refresh_written_displays();
  // "\n" and the message in tilde colour codes on the channel's tab.
  virtual void write_channel_message(const char* channel, const char* text);
  // The display of the current tab, for the command line's keys: without a channel window it
  // always follows new text.
  virtual bool follows_new_text() { return true; }
  virtual void release_hold();
  virtual void clear_selection();
  // "//cclear": every tab's text goes.
  virtual void clear_displays();
};

// The widgets the dispatch reaches. A null entry means the widget is not there yet: the
// dispatch then calls its logging stand-in.
struct dispatch_widgets {
  output_display* main_output = nullptr;
  command_line_sink* command_line = nullptr;
  group_sink* group = nullptr;
  automap_sink* automap = nullptr;
  popup_sink* popups = nullptr;
  channel_sink* channels = nullptr;
};
