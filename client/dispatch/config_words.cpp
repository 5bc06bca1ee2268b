/*
 * Builds the command-word handlers as lambdas that turn an action word into enable, disable or
 * flash and act on a TConfig or on the callbacks they capture. An action a handler does not take
 * goes to report_bad_config_action, which logs only above debug level 1. config is held by
 * reference and element and operation by pointer, so each of them must outlive the handler.
 */
#include "client/dispatch/config_words.h"

#include <utility>

#include "client/config/tconfig.h"
#include "core/log.h"
#include "core/text_utils.h"

namespace {

enum class config_action { enable, disable, flash, other };

// The first word that matches, tried in this order, decides the action; any other word is other.
config_action config_action_of(const char* word) {
  if (word_equal(word, "enable")) return config_action::enable;
  if (word_equal(word, "disable")) return config_action::disable;
  if (word_equal(word, "flash")) return config_action::flash;
  return config_action::other;
}

void report_bad_config_action(const char* operation, const char* action) {
  if (debug_level > 1) log_printf("Error in krel_mw::%s(), bad command '%s'.\n", operation, action);
}

}  // namespace

command_word_handler switch_word(TConfig& config, const char* element, const char* operation,
                                 std::function<void()> flash) {
  // The switch is written only for enable, disable and, when a flash callback exists, flash; any
  // other action leaves the setting unchanged.
  return [&config, element, operation, flash = std::move(flash)](const char* action) {
    switch (config_action_of(action)) {
      case config_action::enable: config.set(element, 1); break;
      case config_action::disable: config.set(element, 0); break;
      case config_action::flash:
        if (flash) {
          config.set(element, 1);
          flash();
          break;
        }
        // flash on a handler built without a flash callback is reported like any unknown action.
        [[fallthrough]];
      default: report_bad_config_action(operation, action);
    }
  };
}

// The current setting is read from config on every call, so set_shown runs only on a change: with
// the display already shown, "enable" does nothing.
command_word_handler display_switch_word(const TConfig& config, const char* element, const char* operation,
                                         std::function<void(int on)> set_shown, std::function<void()> flash) {
  return [&config, element, operation, set_shown = std::move(set_shown), flash = std::move(flash)](const char* action) {
    const int shown = config.get(element);
    switch (config_action_of(action)) {
      case config_action::enable:
        if (!shown) set_shown(1);
        break;
      case config_action::disable:
        if (shown) set_shown(0);
        break;
      case config_action::flash:
        // flash first shows a hidden display, then flashes whether it was hidden or not.
        if (!shown) set_shown(1);
        flash();
        break;
      default: report_bad_config_action(operation, action);
    }
  };
}

// Only flash is accepted; enable and disable are reported as bad actions.
command_word_handler flash_word(const char* operation, std::function<void()> flash) {
  return [operation, flash = std::move(flash)](const char* action) {
    if (config_action_of(action) == config_action::flash) flash();
    else report_bad_config_action(operation, action);
  };
}
