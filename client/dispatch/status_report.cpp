// The client status report: one line that tells the server the current display settings, sent
// once after every layout while playing. The configuration's own settings have fixed places; the
// parts' keys say where their digit goes when they register.
#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "core/string_buffer.h"

namespace {

char switch_digit(int value) { return value ? '1' : '0'; }

// A choice of 1 .. highest stands for itself, anything else is 0.
char choice_digit(int value, int highest) {
  return (value >= 1 && value <= highest && value <= 9) ? static_cast<char>('0' + value) : '0';
}

}  // namespace

void dispatch_router::build_status_report(const TConfig& config, krel_string_buffer& line) {
  char digits[status_report_digits];
  for (char& digit : digits) digit = '0';
  for (const extra_config_key& key : config.registered_keys().keys()) {
    if (!key.status_report_place) continue;
    const int value = config.get(key.element);
    digits[*key.status_report_place] = key.high == 1 ? switch_digit(value) : choice_digit(value, key.high);
  }
  digits[report_place::sound] = switch_digit(config.get_system_audio());
  digits[report_place::command_separator] = switch_digit(config.get_cmd_separator());
  digits[report_place::layout] = choice_digit(config.get_current_layout(), 2);
  digits[report_place::colour_flash] = switch_digit(config.get_colorflash_enable());
  const int colours = config.get_font_colors_setting();
  digits[report_place::text_colours] = (colours >= 0 && colours <= 3) ? static_cast<char>('0' + colours) : '9';
  line.append("tvkstatus ");
  line.append(digits, sizeof digits);
  line.appendf(" %2d %2d %2d", config.get_current_theme(), config.get_current_background_theme(),
               config.get_theme_bg_setting());
}

void dispatch_router::send_status_report() {
  window_.clear_status_report_pending();
  krel_string_buffer line;
  build_status_report(config_, line);
  window_.process_command_line(line.text(), 0);
}

void dispatch_router::send_status_report_if_due() {
  if (window_.play_state() == play_state::playing && window_.status_report_pending()) send_status_report();
}
