// The client status report: its text for given settings, and when the main timer sends it.
#include <gtest/gtest.h>

#include "core/string_buffer.h"
#include "tests/dispatch/recording_widgets.h"

namespace {

// Builds the report into a fresh buffer on every call, so each expectation reflects the config as
// it stands at that moment.
std::string report(const TConfig& config) {
  krel_string_buffer line;
  dispatch_router::build_status_report(config, line);
  return line.text();
}

TEST_F(dispatch_fixture, status_report_with_every_switch_on) {
  for (auto key : {character_config_key::cmd_separator, character_config_key::colorflash_enable}) {
    config.set(key, 1);
  }
  for (const char* element : {"status_bar", "sky_bar", "exp_display", "hpbar_enable", "enemy_hpbar_enable",
                              "channel_window_enable", "channel_window_dupe", "popup_display", "automap_display",
                              "automap_docked", "direction_button_enable", "hint_button_enable", "fkey_button_display"}) {
    config.set(element, 1);
  }
  config.set_system_audio(1);
  config.set_current_layout(2);
  config.set("group_status_display", 1);
  config.set_font_colors_setting(0);
  config.set_current_theme(1);
  config.set_current_background_theme(2);
  config.set_theme_bg_setting(3);
  // The three padded fields after the digit run follow current theme, background theme and
  // background setting: 1, 2 and 3 give "  1  2  3".
  EXPECT_EQ(report(config), "tvkstatus 1111111111112111110  1  2  3");
}

TEST_F(dispatch_fixture, status_report_codes_out_of_range_values) {
  // Clears every character key by index from 0 up to the count, so nothing the fixture switched on
  // shows in the digit run.
  for (int key = 0; key < character_config_key_count; ++key) config.current().set(static_cast<character_config_key>(key), 0);
  for (const char* element : {"status_bar", "sky_bar", "exp_display", "hpbar_enable", "enemy_hpbar_enable",
                              "channel_window_enable", "channel_window_dupe", "popup_display", "automap_display",
                              "automap_docked", "direction_button_enable", "hint_button_enable", "fkey_button_display"}) {
    config.current().set_extra(element, 0);
  }
  config.system().set_system_audio_enable(0);
  // Writes the stored values directly through current(), so values outside the usual 0 and 1, such
  // as 2 here and -1 below, reach the report as they are.
  config.current().extra["group_status_display"] = 2;
  config.current().current_layout = 7;
  config.current().font_colors_setting = 3;
  config.current().current_theme = 12;
  // A two-digit theme still fits its three-character field: 12 gives " 12". The background fields,
  // never set here, print as 0.
  EXPECT_EQ(report(config), "tvkstatus 0000000000020000003 12  0  0");
  config.current().font_colors_setting = 4;
  config.current().extra["group_status_display"] = -1;
  config.current().current_layout = 1;
  EXPECT_EQ(report(config), "tvkstatus 0000000000001000009 12  0  0");
}

// After a layout while playing the report goes out once, without echo; not while not playing.
TEST_F(dispatch_fixture, status_report_is_sent_once_after_a_layout_while_playing) {
  // A report is pending but the client is not playing yet, so nothing may be sent.
  window.report_pending = true;
  router.send_status_report_if_due();
  EXPECT_EQ(window.sent, std::vector<std::string>{});

  // The login pair is how this test enters the playing state. The journal is cleared after it so
  // that only the report's own calls are compared.
  router.process_rx_kv_pair("login", "Ann", 0);
  window.report_pending = true;  // the layout that the login asked for has run
  journal.clear();
  router.send_status_report_if_due();
  // The second call finds nothing to send, because the first one cleared the pending flag through
  // the window. A report that was still pending would show as a second process_command_line.
  router.send_status_report_if_due();
  EXPECT_EQ(journal, (journal_t{"window.clear_status_report_pending",
                                "window.process_command_line(" + report(config) + ",0)"}));
  // An rfind at position 0 only matches at the start, so this checks that the sent line begins
  // with the report's prefix.
  EXPECT_EQ(report(config).rfind("tvkstatus ", 0), 0u);
}

}  // namespace
