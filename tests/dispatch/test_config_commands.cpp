// The server's configuration commands: each target and action, what it changes in the character
// configuration, what it flashes, and the messages for what it does not accept.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/dispatch/recording_widgets.h"

namespace {

struct config_case {
  const char* command;
  const char* element;  // the file element of the setting the command changes, or null for none
  int expected_value;
  journal_t expected;
  std::string log;
};

// Test names come from the table; this keeps CTest listings from dumping the raw bytes.
void PrintTo(const config_case& c, std::ostream* os) { *os << c.command; }

constexpr const char* no_key = nullptr;

class config_commands : public dispatch_fixture, public ::testing::WithParamInterface<config_case> {};

TEST_P(config_commands, change_settings_and_flash) {
  const config_case& c = GetParam();
  // Start from the opposite of what an enable or disable asks, so every change shows.
  if (c.element) config.set(c.element, !c.expected_value);
  journal.clear();
  router.config_cmd_process(c.command);
  if (c.element) {
    EXPECT_EQ(config.get(c.element), c.expected_value);
  }
  EXPECT_EQ(journal, c.expected);
  EXPECT_EQ(log.text(), c.log);
}

std::string bad(const char* operation, const char* action) {
  return std::string("Error in krel_mw::") + operation + "(), bad command '" + action + "'.\n";
}

INSTANTIATE_TEST_SUITE_P(
    commands, config_commands,
    ::testing::Values(
        config_case{"automap enable", "automap_display", 1, {"window.set_map_display(1)"}, ""},
        config_case{"automap disable", "automap_display", 0, {"window.set_map_display(0)"}, ""},
        config_case{"automap flash", "automap_display", 1,
                    {"window.set_map_display(1)", "map.start_border_flash"}, ""},
        config_case{"AUTOMAP Flash", "automap_display", 1,
                    {"window.set_map_display(1)", "map.start_border_flash"}, ""},
        config_case{"automap blink", no_key, 0, {}, bad("parse_cmd_automap", "blink")},
        config_case{"hint_buttons enable", "hint_button_enable", 1, {}, ""},
        config_case{"hint_buttons disable", "hint_button_enable", 0, {}, ""},
        config_case{"hint_buttons flash", "hint_button_enable", 1, {"hint.flash_all"}, ""},
        config_case{"fkey_buttons enable", "fkey_button_display", 1, {}, ""},
        config_case{"fkey_buttons disable", "fkey_button_display", 0, {}, ""},
        config_case{"fkey_buttons flash", no_key, 0, {}, bad("parse_cmd_fkey_buttons", "flash")},
        // "status_bar" is the health bars of the vitals display, not the status bar.
        config_case{"status_bar disable", "hpbar_enable", 0, {}, ""},
        config_case{"status_bar flash", "hpbar_enable", 1, {"vitals.flash_frame"}, ""},
        config_case{"status_bar on", no_key, 0, {}, bad("parse_cmd_status_bar", "on")},
        config_case{"popup_buttons disable", "popup_display", 0, {}, ""},
        config_case{"popup_buttons flash", "popup_display", 1, {"popups.flash_buttons"}, ""},
        config_case{"popup_buttons x", no_key, 0, {}, bad("parse_cmd_popup_display", "x")},
        config_case{"main_window flash", no_key, 0, {"main.flash_border"}, ""},
        config_case{"main_window enable", no_key, 0, {}, bad("parse_cmd_main_display", "enable")},
        config_case{"input_window flash", no_key, 0, {"input.flash_frame"}, ""},
        config_case{"input_window disable", no_key, 0, {}, bad("parse_cmd_input_window", "disable")},
        config_case{"direction_buttons enable", "direction_button_enable", 1, {}, ""},
        config_case{"direction_buttons flash", no_key, 0, {}, bad("parse_cmd_direction_buttons", "flash")},
        config_case{"exp_bar disable", "exp_display", 0, {}, ""},
        config_case{"exp_bar enable", "exp_display", 1, {}, ""},
        config_case{"exp_bar flash", no_key, 0, {}, bad("parse_cmd_exp_bar", "flash")},
        config_case{" \texp_bar  disable", "exp_display", 0, {}, ""},
        config_case{"automap", no_key, 0, {}, ""},
        config_case{"sky_bar enable", no_key, 0, {},
                    "Warning in krel_mw::config_cmd_process() - got unknown command 'sky_bar enable'.\n"},
        config_case{"", no_key, 0, {}, "Warning in krel_mw::config_cmd_process() - got null string?\n"}));

TEST_F(dispatch_fixture, configuration_command_without_text_warns) {
  router.config_cmd_process(nullptr);
  router.process_rx_kv_pair("config", nullptr, 0);
  EXPECT_EQ(log.text(), "Warning in krel_mw::config_cmd_process() - got null string?\n"
                        "Warning in krel_mw::config_cmd_process() - got null string?\n");
}

// A word is the part's own: once the part has let go of it, the server's command is unknown.
TEST_F(dispatch_fixture, a_word_whose_part_is_gone_is_unknown) {
  words.clear();
  router.config_cmd_process("hint_buttons flash");
  router.config_cmd_process("automap enable");
  EXPECT_EQ(journal, journal_t{});
  EXPECT_EQ(log.text(), "Warning in krel_mw::config_cmd_process() - got unknown command 'hint_buttons flash'.\n"
                        "Warning in krel_mw::config_cmd_process() - got unknown command 'automap enable'.\n");
}

TEST_F(dispatch_fixture, map_switch_only_when_its_state_differs) {
  config.set("automap_display", 1);
  router.config_cmd_process("automap enable");
  router.config_cmd_process("automap flash");
  EXPECT_EQ(journal, journal_t{"map.start_border_flash"});
}

// The setters tell the windows, so the menus and the layout follow a server's command.
TEST_F(dispatch_fixture, settings_changed_by_the_server_reach_the_observer) {
  struct observer : character_config_observer {
    void registered_key_changed(std::string_view element, const character_config&) override {
      changed.emplace_back(element);
    }
    void layout_requested() override { ++layouts; }
    std::vector<std::string> changed;
    int layouts = 0;
  } windows;
  config.set_observer(&windows);
  router.config_cmd_process("exp_bar disable");
  router.config_cmd_process("exp_bar disable");  // unchanged: nothing
  EXPECT_EQ(windows.changed, std::vector<std::string>{"exp_display"});
  EXPECT_GE(windows.layouts, 1);
  config.set_observer(nullptr);
}

}  // namespace
