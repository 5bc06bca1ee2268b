// The stand-in of the main output window: text that arrives before the window exists or after it
// is gone still shows in the debug log (level 3).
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
