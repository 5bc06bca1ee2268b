// The client status report: one line that tells the server the current display settings, sent
// once after every layout while playing.
#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "core/string_buffer.h"

namespace {

char switch_digit(int value) { return value ? '1' : '0'; }

// 1 and 2 stand for themselves, anything else is 0.
char one_or_two(int value) { return (value == 1 || value == 2) ? static_cast<char>('0' + value) : '0'; }

}  // namespace

void dispatch_router::build_status_report(const TConfig& config, krel_string_buffer& line) {
  line.append("tvkstatus ");
  line.append_char(switch_digit(config.get_system_audio()));
  line.append_char(switch_digit(config.get_cmd_separator()));
  line.append_char(switch_digit(config.get("direction_button_enable")));
  line.append_char(switch_digit(config.get("hint_button_enable")));
  line.append_char(switch_digit(config.get("fkey_button_display")));
  line.append_char(switch_digit(config.get("status_bar")));
  line.append_char(switch_digit(config.get("sky_bar")));
  line.append_char(switch_digit(config.get("exp_display")));
  line.append_char(switch_digit(config.get("hpbar_enable")));
  line.append_char(switch_digit(config.get("enemy_hpbar_enable")));
  line.append_char(switch_digit(config.get("popup_display")));
  line.append_char(one_or_two(config.get("group_status_display")));
  line.append_char(one_or_two(config.get_current_layout()));
  line.append_char(switch_digit(config.get("automap_display")));
  line.append_char(switch_digit(config.get("automap_docked")));
  line.append_char(switch_digit(config.get("channel_window_enable")));
  line.append_char(switch_digit(config.get("channel_window_dupe")));
  line.append_char(switch_digit(config.get_colorflash_enable()));
  int colours = config.get_font_colors_setting();
  line.append_char((colours >= 0 && colours <= 3) ? static_cast<char>('0' + colours) : '9');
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
