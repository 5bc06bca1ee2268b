// The server's configuration commands ("config" events): a target word and an action word.
#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "core/log.h"
#include "core/text_utils.h"

namespace {

enum class config_action { enable, disable, flash, other };

config_action action_of(const char* word) {
  if (word_equal(word, "enable")) return config_action::enable;
  if (word_equal(word, "disable")) return config_action::disable;
  if (word_equal(word, "flash")) return config_action::flash;
  return config_action::other;
}

void bad_command(const char* operation, const char* action) {
  if (debug_level > 1) log_printf("Error in krel_mw::%s(), bad command '%s'.\n", operation, action);
}

}  // namespace

void dispatch_router::config_cmd_process(const char* command) {
  if (!command || !*command) {
    if (debug_level > 1) log_printf("Warning in krel_mw::config_cmd_process() - got null string?\n");
    return;
  }
  const char* action = next_arg(command);
  if (!action) return;
  if (word_equal(command, "automap")) parse_cmd_automap(action);
  else if (word_equal(command, "hint_buttons")) parse_cmd_hint_buttons(action);
  else if (word_equal(command, "fkey_buttons")) parse_cmd_fkey_buttons(action);
  else if (word_equal(command, "status_bar")) parse_cmd_status_bar(action);
  else if (word_equal(command, "popup_buttons")) parse_cmd_popup_display(action);
  else if (word_equal(command, "main_window")) parse_cmd_main_display(action);
  else if (word_equal(command, "input_window")) parse_cmd_input_window(action);
  else if (word_equal(command, "direction_buttons")) parse_cmd_direction_buttons(action);
  else if (word_equal(command, "exp_bar")) parse_cmd_exp_bar(action);
  else if (debug_level > 1) log_printf("Warning in krel_mw::config_cmd_process() - got unknown command '%s'.\n", command);
}

void dispatch_router::parse_cmd_automap(const char* action) {
  int shown = TConfig::instance().get_automap_display();
  switch (action_of(action)) {
    case config_action::enable:
      if (!shown) window_.set_map_display(1);
      break;
    case config_action::disable:
      if (shown) window_.set_map_display(0);
      break;
    case config_action::flash:
      if (!shown) window_.set_map_display(1);
      events_.publish(map_flash_event{});
      break;
    default:
      bad_command("parse_cmd_automap", action);
  }
}

void dispatch_router::parse_cmd_hint_buttons(const char* action) {
  switch (action_of(action)) {
    case config_action::enable: TConfig::instance().set_hint_button_enable(1); break;
    case config_action::disable: TConfig::instance().set_hint_button_enable(0); break;
    case config_action::flash:
      TConfig::instance().set_hint_button_enable(1);
      events_.publish(hint_buttons_flash_event{});
      break;
    default: bad_command("parse_cmd_hint_buttons", action);
  }
}

void dispatch_router::parse_cmd_fkey_buttons(const char* action) {
  switch (action_of(action)) {
    case config_action::enable: TConfig::instance().set_fkey_button_display(1); break;
    case config_action::disable: TConfig::instance().set_fkey_button_display(0); break;
    default: bad_command("parse_cmd_fkey_buttons", action);
  }
}

void dispatch_router::parse_cmd_status_bar(const char* action) {
  // This target switches the health bars of the vitals display, not the status bar itself.
  switch (action_of(action)) {
    case config_action::enable: TConfig::instance().set_hpbar_enable(1); break;
    case config_action::disable: TConfig::instance().set_hpbar_enable(0); break;
    case config_action::flash:
      TConfig::instance().set_hpbar_enable(1);
      events_.publish(vitals_flash_event{});
      break;
    default: bad_command("parse_cmd_status_bar", action);
  }
}

void dispatch_router::parse_cmd_popup_display(const char* action) {
  switch (action_of(action)) {
    case config_action::enable: TConfig::instance().set_popup_display(1); break;
    case config_action::disable: TConfig::instance().set_popup_display(0); break;
    case config_action::flash:
      TConfig::instance().set_popup_display(1);
      events_.publish(popup_buttons_flash_event{});
      break;
    default: bad_command("parse_cmd_popup_display", action);
  }
}

void dispatch_router::parse_cmd_main_display(const char* action) {
  if (action_of(action) == config_action::flash) main_output().flash_border();
  else bad_command("parse_cmd_main_display", action);
}

void dispatch_router::parse_cmd_input_window(const char* action) {
  if (action_of(action) == config_action::flash) command_line().flash_frame();
  else bad_command("parse_cmd_input_window", action);
}

void dispatch_router::parse_cmd_direction_buttons(const char* action) {
  switch (action_of(action)) {
    case config_action::enable: TConfig::instance().set_direction_button_enable(1); break;
    case config_action::disable: TConfig::instance().set_direction_button_enable(0); break;
    default: bad_command("parse_cmd_direction_buttons", action);
  }
}

void dispatch_router::parse_cmd_exp_bar(const char* action) {
  switch (action_of(action)) {
    case config_action::enable: TConfig::instance().set_exp_display(1); break;
    case config_action::disable: TConfig::instance().set_exp_display(0); break;
    default: bad_command("parse_cmd_exp_bar", action);
  }
}
