// The stand-in bodies of the widget interfaces: a widget that has not landed yet still shows in
// the debug log (level 3) every call the server's data caused.
#include "client/dispatch/dispatch_sinks.h"

#include "core/log.h"

namespace {

const char* shown(const char* text) { return text ? text : "(null)"; }

}  // namespace

#define TRACE_CALL(...) \
  do {                              \
    if (debug_level > 2) log_printf(__VA_ARGS__); \
  } while (0)

void dropped_output::write_ansi_text(const char* bytes, int length) {
  TRACE_CALL("dropped_output::write_ansi_text() - no main output window, '%.*s' dropped.\n", length, shown(bytes));
}
void dropped_output::write_text(const char* text) {
  TRACE_CALL("dropped_output::write_text() - no main output window, '%s' dropped.\n", shown(text));
}

void command_line_sink::hide_input() { TRACE_CALL("command_line_sink::hide_input() - no command line.\n"); }
void command_line_sink::show_input() { TRACE_CALL("command_line_sink::show_input() - no command line.\n"); }
void command_line_sink::select_history(const char* name) {
  TRACE_CALL("command_line_sink::select_history() - no command line, '%s'.\n", shown(name));
}
void command_line_sink::set_pushthrough(int on) {
  TRACE_CALL("command_line_sink::set_pushthrough() - no command line, %d.\n", on);
}
void command_line_sink::flash_frame() { TRACE_CALL("command_line_sink::flash_frame() - no input window frame.\n"); }

int group_sink::update_group(const char* text) {
  TRACE_CALL("group_sink::update_group() - no group display, '%s'.\n", shown(text));
  return 0;
}
void group_sink::clear_group() { TRACE_CALL("group_sink::clear_group() - no group display.\n"); }

void automap_sink::queue_socket_data(const char* /*text*/, int length) {
  TRACE_CALL("automap_sink::queue_socket_data() - no automap, %d bytes.\n", length);
}
void automap_sink::set_area_name(const char* text) {
  TRACE_CALL("automap_sink::set_area_name() - no automap, '%s'.\n", shown(text));
}
void automap_sink::wall_bump(int direction) {
  TRACE_CALL("automap_sink::wall_bump() - no automap, direction %d.\n", direction);
}
void automap_sink::set_combat(int on) { TRACE_CALL("automap_sink::set_combat() - no automap, %d.\n", on); }
void automap_sink::set_exits(int mask) { TRACE_CALL("automap_sink::set_exits() - no automap, mask %d.\n", mask); }
void automap_sink::start_border_flash() { TRACE_CALL("automap_sink::start_border_flash() - no automap.\n"); }
void automap_sink::clear_map() { TRACE_CALL("automap_sink::clear_map() - no automap.\n"); }
void automap_sink::set_terrain_table(const terrain_entry* /*entries*/, int count) {
  TRACE_CALL("automap_sink::set_terrain_table() - no automap, %d entries.\n", count);
}

output_display* popup_sink::find_window_display(const char* name) {
  TRACE_CALL("popup_sink::find_window_display() - no popup windows, '%s'.\n", shown(name));
  return nullptr;
}
void popup_sink::flash_buttons() { TRACE_CALL("popup_sink::flash_buttons() - no popup windows.\n"); }
void popup_sink::create_window(const popup_definition& definition) {
  TRACE_CALL("popup_sink::create_window() - no popup windows, '%s'.\n", shown(definition.name));
}
void popup_sink::destroy_all() { TRACE_CALL("popup_sink::destroy_all() - no popup windows.\n"); }

void channel_sink::begin_text_batch() {}
void channel_sink::refresh_written_displays() {}
void channel_sink::write_channel_message(const char* channel, const char* text) {
  TRACE_CALL("channel_sink::write_channel_message() - no channel window, '%s' '%s'.\n", shown(channel), shown(text));
}

void automap_sink::step_size(int delta) { TRACE_CALL("automap_sink::step_size() - no map display, %d.\n", delta); }
void popup_sink::toggle_popup(int number) { TRACE_CALL("popup_sink::toggle_popup() - no popups, %d.\n", number); }
void channel_sink::release_hold() { TRACE_CALL("channel_sink::release_hold() - no channel window.\n"); }
void channel_sink::clear_selection() { TRACE_CALL("channel_sink::clear_selection() - no channel window.\n"); }
void channel_sink::clear_displays() { TRACE_CALL("channel_sink::clear_displays() - no channel window.\n"); }
