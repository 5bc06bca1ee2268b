/*
 * Serves the lag_meter command word. "on" and "enable" call switch_to(true), "off" and "disable"
 * call switch_to(false); any other action is ignored and, above debug level 1, logged.
 */
#include "client/widgets/lag_meter/lag_meter_word.h"

#include <utility>

#include "core/log.h"
#include "core/text_utils.h"

event_hub::subscription serve_lag_meter_word(event_hub& events, std::function<void(bool on)> switch_to) {
  return events.serve_command_word("lag_meter", [switch_to = std::move(switch_to)](const char* action) {
    if (word_equal(action, "on") || word_equal(action, "enable")) switch_to(true);
    else if (word_equal(action, "off") || word_equal(action, "disable")) switch_to(false);
    else if (debug_level > 1) log_printf("Error in lag_meter_word, bad command '%s'.\n", action ? action : "");
  });
}
