// Key/value events from the server: login, exits, game events, identity, map notices, buttons
// and the configuration commands.
#include <cstring>

#include "client/config/system_config.h"
#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "core/log.h"
#include "core/string_buffer.h"
#include "core/text_utils.h"

// Every pair is first published as a kv_event whatever its key; the key then picks at most one
// handler by exact comparison, and a key with no handler is only logged.
void dispatch_router::process_rx_kv_pair(const char* key, const char* value, int number) {
  // A null key is treated as empty, which matches no handler and falls through to the log branch.
  if (!key) key = "";
  // The receiver passes no value for an empty text; both mean the same here.
  if (value && !*value) value = nullptr;
  events_.publish(kv_event{key, value ? value : ""});
  if (std::strcmp(key, "login") == 0) {
    process_login(value);
  } else if (std::strcmp(key, "dirs") == 0) {
    process_dirs(value, number);
  } else if (std::strcmp(key, "event") == 0) {
    process_event(value);
  } else if (std::strcmp(key, "uuid") == 0) {
    // A uuid without a value is stored as an empty string.
    config_.system().set_uuid(value ? value : "");
  } else if (std::strcmp(key, "areaname") == 0) {
    events_.publish(area_name_event{value ? value : ""});
  } else if (std::strcmp(key, "walkfail") == 0) {
    // walkfail passes its number on as it came, without reading any value.
    events_.publish(wall_bump_event{number});
  } else if (std::strcmp(key, "combat") == 0) {
    events_.publish(combat_event{1});
  } else if (std::strcmp(key, "ncombat") == 0) {
    events_.publish(combat_event{0});
    // The same as an empty enemy message: with the enemy bar switched off its part goes too.
    events_.publish(enemy_event{});
    const TConfig& config = config_;
    // The enemy part is hidden only when the enemy bar is switched off; the experience and bar
    // parts keep their configured values.
    if (!config.get("enemy_hpbar_enable"))
      events_.publish(vitals_parts_event{0, config.get("exp_display"), config.get("hpbar_enable")});
  } else if (std::strcmp(key, "bclear") == 0) {
    events_.publish(hints_cleared_event{});
  } else if (std::strcmp(key, "config") == 0) {
    // value may be null here; config_cmd_process returns without acting on a null or empty
    // command.
    config_cmd_process(value);
  } else if (debug_level > 1) {
    log_printf("Warning in krel_mw::process_rx_kv_pair(), no handler for key '%s', value '%s'.\n", key,
               value ? value : "(null)");
  }
}

// Takes the first word of value as the character name; the title, the character configuration and
// the session name change only when that word is not empty, while the play state and the login
// events always follow.
void dispatch_router::process_login(const char* value) {
  TConfig& config = config_;
  krel_string_buffer character;
  if (value) {
    const char* start = value;
    while (*start && is_word_separator(*start)) ++start;
    // The name stops at the first separator: "  Ara joins" yields "Ara".
    for (const char* p = start; *p && !is_word_separator(*p); ++p) character.append_char(*p);
    if (!character.empty()) {
      krel_string_buffer title("Brindlemark - Player ");
      title.append(character.text());
      window_.set_title(title.text());
      config.switch_character_config(character.text());
      config.system().set_session_name(character.text());
    }
  }
  window_.set_play_state(play_state::playing);
  events_.publish(input_history_event{"logged_in"});
  events_.publish(pushthrough_event{config.get_cmd_pushthrough()});
  events_.publish(function_keys_enabled_event{1});

  int enemy = config.get("enemy_hpbar_enable");
  int exp = config.get("exp_display");
  int bars = config.get("hpbar_enable");
  // The vitals panel shows when any of the three parts is on: enemy 0, exp 1, bars 0 shows it.
  events_.publish(vitals_shown_event{enemy || exp || bars});
  events_.publish(vitals_parts_event{enemy, exp, bars});

  // Input is shown again after login.
  events_.publish(input_hidden_event{0});
  window_.request_layout();
  // Last: whoever reacts to the login finds the character's settings and panels in place.
  events_.publish(login_event{character.text()});
}

// Without a value the number is the exits; with one, only "on" and "off" are understood.
void dispatch_router::process_dirs(const char* value, int number) {
  if (!value) {
    // The exits reach every part that shows them (buttons to walk by, the map).
    events_.publish(exits_event{number});
  } else if (word_equal(value, "on")) {
    events_.publish(exits_enabled_event{1});
  } else if (word_equal(value, "off")) {
    events_.publish(exits_enabled_event{0});
  } else if (debug_level > 1) {
    log_printf("Warning in krel_mw::process_tagged_data(), bad dirs string '%s'.\n", value);
  }
}

void dispatch_router::process_event(const char* value) {
  if (!value) value = "";
  // colorflash carries its arguments after the word, while newcreate and logoff must make up the
  // whole value.
  if (word_equal(value, "colorflash")) {
    // With colour flashing disabled the event is dropped without a log entry.
    if (config_.get_colorflash_enable()) {
      const char* rest = next_arg(value);
      // Goes to the output target, so a popup that text is diverted to receives the flash instead
      // of the main output.
      output_target().parse_colorflash(rest ? rest : "");
    }
  } else if (std::strcmp(value, "newcreate") == 0) {
    window_.set_play_state(play_state::creating_character);
  } else if (std::strcmp(value, "logoff") == 0) {
    window_.set_play_state(play_state::logging_off);
  } else if (debug_level > 1) {
    log_printf("Warning in krel_mw::process_tagged_data(), got unhandled event '%s'.\n", value);
  }
}
