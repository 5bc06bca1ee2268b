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
