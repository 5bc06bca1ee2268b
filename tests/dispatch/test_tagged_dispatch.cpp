// Tagged items: which widget each name reaches, the experience figures, and the diversion of
// game text into popup windows (through the real parser, as the server sends it).
#include <gtest/gtest.h>

#include <ostream>

#include "client/connection/telnet_protocol_parser.h"
#include "client/connection/dispatch_parser_bridge.h"
#include "tests/dispatch/recording_widgets.h"

namespace {

// One table row: a tag name, its data, and the exact widget calls it must produce, in order.
struct tag_route {
  const char* name;
  const char* data;
  journal_t expected;
};

// Test names come from the table; this keeps CTest listings from dumping the raw bytes.
void PrintTo(const tag_route& c, std::ostream* os) { *os << c.name; }

// Combines the recording fixture with the table, so each row runs against fresh widgets and an
// empty journal.
class tagged_routes : public dispatch_fixture, public ::testing::WithParamInterface<tag_route> {};

TEST_P(tagged_routes, reach_their_widget) {
  const tag_route& c = GetParam();
  // The journal must match exactly and the log must stay empty. A name that reached its widget but
  // also warned would fail here.
  tag(c.name, c.data);
  EXPECT_EQ(journal, c.expected);
  EXPECT_EQ(log.text(), "");
}

// The map row passes the data length along: "#.#\n" is 4 bytes. Icons turn any nonzero number into
// 1, so 7 becomes 1. A word that cannot be read, and any missing values, become 0. Sound with
// empty data calls nothing.
INSTANTIATE_TEST_SUITE_P(
    names, tagged_routes,
    ::testing::Values(
        tag_route{"map", "#.#\n", {"map.queue_socket_data(#.#\n,4)"}},
        tag_route{"group", "120 150 80 100 60 70 Aldo", {"group.update_group(120 150 80 100 60 70 Aldo)"}},
        tag_route{"bf3", "Look\nlook", {"fkey.setup_button(bf3,Look\nlook)"}},
        // The widget itself ignores or rejects numbers above 8 and 12.
        tag_route{"bf13", "x", {"fkey.setup_button(bf13,x)"}},
        tag_route{"b5", "Kill\nkill rat", {"hint.setup_button(b5,Kill\nkill rat)"}},
        tag_route{"b3t", "A tip", {"hint.setup_button(b3t,A tip)"}},
        tag_route{"b12", "", {"hint.setup_button(b12,)"}},
        // "//soundtest" and "//icons" from the command entry.
        tag_route{"sound", "thunder", {"sound.parse_audio_tag(thunder)"}},
        tag_route{"sound", "", {}},
        tag_route{"icons", "1 0 7 0 1", {"status_bar.set_icons(1,0,1,0,1)"}},
        tag_route{"icons", "1 x", {"status_bar.set_icons(1,0,0,0,0)"}}));

class tagged_unknown : public dispatch_fixture, public ::testing::WithParamInterface<const char*> {};

// Each rejected name warns once, quoting the name, and reaches no widget.
TEST_P(tagged_unknown, warns_and_reaches_nothing) {
  tag(GetParam(), "data");
  EXPECT_EQ(journal, journal_t{});
  EXPECT_EQ(log.text(), std::string("Warning in krel_mw::process_tagged_data(), no handler for tag '") + GetParam() +
                            "'.\n");
}

INSTANTIATE_TEST_SUITE_P(names, tagged_unknown,
                         ::testing::Values("bf0", "bx", "bfx", "b0", "b-2", "b", "", "MAP", "groups", "sounds"));

TEST_F(dispatch_fixture, experience_figures_sort_and_repaint_on_change) {
  // The three values are stored in descending order into eight slots, and the slots left over hold
  // 0.
  tag("xpp", "5 9 1");
  const experience_figures& exp = vitals.experience();
  const int sorted[8] = {9, 5, 1, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(exp.slot(i), sorted[i]) << i;
  EXPECT_EQ(journal, journal_t{"vitals.repaint"});

  journal.clear();
  tag("xpp", "9 5 1");  // what is stored already
  EXPECT_EQ(journal, journal_t{});
  tag("xpp", "5 9 1");  // compared before sorting, so another order is a change
  EXPECT_EQ(journal, journal_t{"vitals.repaint"});

  journal.clear();
  // With the experience display off, the new values are still stored but no repaint is asked for.
  config.set("exp_display", 0);
  tag("xpp", "700");
  EXPECT_EQ(journal, journal_t{});
  EXPECT_EQ(exp.slot(0), 700);
  EXPECT_EQ(exp.slot(1), 0);
}

TEST(experience_figures_update, reads_at_most_eight_values_and_zeroes_the_rest) {
  experience_figures exp;
  // Only the first eight values are read. Here 1 to 8 are kept and 9 and 10 dropped, and sorting
  // puts 8 in slot 0 and 1 in slot 7.
  EXPECT_TRUE(exp.update("1 2 3 4 5 6 7 8 9 10"));
  EXPECT_EQ(exp.slot(0), 8);
  EXPECT_EQ(exp.slot(7), 1);
  EXPECT_TRUE(exp.update("  300\t200 "));
  EXPECT_EQ(exp.slot(0), 300);
  EXPECT_EQ(exp.slot(2), 0);
  EXPECT_TRUE(exp.update(""));
  EXPECT_EQ(exp.slot(0), 0);
  // A null string is the only input that returns false. An empty string returns true and zeroes
  // every slot.
  EXPECT_FALSE(exp.update(nullptr));
  EXPECT_TRUE(exp.update("abc 99999999999999 -5"));  // words read as 0, huge values held to int
  EXPECT_EQ(exp.slot(0), 2147483647);
  // The values read are 0, INT_MAX and -5, with five zeros filling the rest. Sorted descending, -5
  // ends in slot 7, below the zeros.
  EXPECT_EQ(exp.slot(7), -5);
}

TEST_F(dispatch_fixture, append_to_an_unknown_popup_prints_the_message_in_the_main_window) {
  tag("append", "nosuch");
  // An unknown popup name gets a client message block in the main window: colours reset, the text
  // between blank lines, then a refresh.
  EXPECT_EQ(journal, (journal_t{"main.reset_colors", "main.write(\n)",
                                "main.write(Sorry, no popup window by that name has been defined.\n)",
                                "main.write(\n)", "main.refresh_display"}));
  EXPECT_FALSE(router.output_diverted());
  journal.clear();
  popups.display = &popup_display;
  tag("divert", "inventory");
  tag("divert", "other");
  // Inventory was diverted to, but the later divert to an unknown name leaves output undiverted
  // rather than keeping the old target.
  EXPECT_FALSE(router.output_diverted());
}

TEST_F(dispatch_fixture, append_and_unappend_keep_the_popup_content) {
  popups.display = &popup_display;
  tag("append", "inventory");
  EXPECT_EQ(&router.output_target(), &popup_display);
  // Append keeps what the popup already holds, so nothing is cleared or written when it starts.
  EXPECT_EQ(journal, journal_t{});
  tag("unappend", "");
  // Ending an append repaints the popup and scrolls it to its end.
  EXPECT_EQ(journal, (journal_t{"popup.refresh_display", "popup.scroll_to_end"}));
  EXPECT_EQ(&router.output_target(), &main_output);
}

// The road of diverted text: parser, bridge, router, popup display.
TEST_F(dispatch_fixture, diverted_text_shows_only_in_the_popup_from_its_first_line) {
  popups.display = &popup_display;
  popup_display.written = "old content";
  dispatch_parser_bridge bridge(router);
  telnet_protocol_parser parser(bridge);
  std::string stream = "before\n;sdivert;inventory;edivert;a sword\na shield\n;tundivert;after\n";
  parser.process_tagged_rx_text(stream.data(), static_cast<int>(stream.size()));

  // The divert and undivert markers themselves appear in neither display.
  EXPECT_EQ(main_output.written, "before\nafter\n");
  EXPECT_EQ(popup_display.written, "a sword\na shield\n");
  // Diverting clears the popup first, so "old content" is gone. Its top line is read while updates
  // are suspended and set again after they resume. The main display is repainted once, at the end
  // of the batch.
  EXPECT_EQ(journal, (journal_t{"main.write(before\n)", "popup.suspend_updates",
                                "popup.clear_all", "popup.write(a sword\na shield\n)", "popup.refresh_display",
                                "popup.top_line", "popup.resume_updates", "popup.set_top_line(17)",
                                "main.write(after\n)", "main.refresh_display", "channels.refresh_written_displays"}));
}

// Events go out while the stream is parsed, so every widget sees its items in the order the
// server sent them, between the text runs around them.
TEST_F(dispatch_fixture, tagged_items_reach_their_widgets_in_stream_order) {
  dispatch_parser_bridge bridge(router);
  telnet_protocol_parser parser(bridge);
  // The ";tb2;" item carries no data and reaches the hint widget as b2 with empty text. The empty
  // group item still reaches its widget.
  std::string stream = "one\n;sgroup;Aldo;egroup;two\n;smap;#;emap;;tb2;three\n;sgroup;;egroup;";
  parser.process_tagged_rx_text(stream.data(), static_cast<int>(stream.size()));
  EXPECT_EQ(journal, (journal_t{"main.write(one\n)", "group.update_group(Aldo)", "main.write(two\n)",
                                "map.queue_socket_data(#,1)", "hint.setup_button(b2,)", "main.write(three\n)",
                                "group.update_group()", "main.refresh_display", "channels.refresh_written_displays"}));
}

TEST_F(dispatch_fixture, a_batch_repaints_the_main_display_once_and_only_when_written) {
  dispatch_parser_bridge bridge(router);
  telnet_protocol_parser parser(bridge);
  // A batch that wrote no text skips the main repaint, but the channel displays are still
  // refreshed at the end.
  parser.process_tagged_rx_text(";tb1;", 5);
  EXPECT_EQ(journal, (journal_t{"hint.setup_button(b1,)",
                                "channels.refresh_written_displays"}));
  journal.clear();
  std::string text(25000, 'x');
  // 25000 bytes of text in one call still cause just one main repaint, and the channel refresh
  // still comes last.
  parser.process_tagged_rx_text(text.data(), static_cast<int>(text.size()));
  int refreshes = 0;
  for (const auto& call : journal) refreshes += call == "main.refresh_display";
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(journal.back(), "channels.refresh_written_displays");
}

TEST_F(dispatch_fixture, bridge_passes_echo_switches_and_the_bell) {
  dispatch_parser_bridge bridge(router);
  telnet_protocol_parser parser(bridge);
  const char stream[] = "\xff\xfe\x01\a\xff\xfd\x01";
  // The seven bytes are the array without its terminator. The journal fixes the order the bridge
  // reports them in: hide input, bell, show input.
  parser.process_plain_rx_text(stream, 7);
  EXPECT_EQ(journal, (journal_t{"input.hide_input", "window.ring_bell",
                                "input.show_input", "channels.refresh_written_displays"}));
}

// A disconnect in the middle of a diversion: the text after it must not go to a popup display
// that no longer exists.
TEST_F(dispatch_fixture, destroying_the_popups_takes_the_output_target_back) {
  popups.display = &popup_display;
  tag("divert", "inventory");
  ASSERT_TRUE(router.output_diverted());
  // Closing the popups while diverted must send output back to the main display before the popups
  // are destroyed, which is why destroy_all is the last call.
  router.close_popup_windows();
  EXPECT_EQ(&router.output_target(), &main_output);
  EXPECT_EQ(journal.back(), "popups.destroy_all");
  dispatch_parser_bridge bridge(router);
  telnet_protocol_parser parser(bridge);
  // Text parsed after the close lands in the main display.
  parser.process_tagged_rx_text("next", 4);
  EXPECT_EQ(main_output.written, "next");
}

// A widget that is not there yet: what the server sent it is logged at level 3 rather than lost.
TEST(dispatch_stand_ins, log_every_call_at_level_three) {
  log_capture log;
  TConfig config;
  journal_t journal;
  recording_window window(journal, config);
  recording_display main_output(journal, "main");
  recording_command_line command_line(journal);
  dispatch_router router(window, config);
  // Only the main display is attached, so the tags below find no subscribing widget.
  router.widgets.main_output = &main_output;
  command_line.attach(router.events());
  debug_level = 3;
  // The lengths match the data: "abc" is 3 bytes and "1 2 3 4 5 6 Al" is 14.
  router.process_tagged_data("map", "abc", 3);
  router.process_tagged_data("group", "1 2 3 4 5 6 Al", 14);
  router.process_rx_kv_pair("walkfail", nullptr, 2);
  std::string text = log.text();
  // The logged event names differ from the tag names: map is reported as 'map_text' and walkfail
  // as 'wall_bump'.
  EXPECT_NE(text.find("event_hub: no subscriber for event 'map_text'.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("event_hub: no subscriber for event 'group'.\n"), std::string::npos);
  EXPECT_NE(text.find("event_hub: no subscriber for event 'wall_bump'.\n"), std::string::npos);
  log.clear();
  debug_level = 2;
  // At debug level 2 the same missing subscriber logs nothing.
  router.process_tagged_data("map", "abc", 3);
  EXPECT_EQ(log.text(), "");
}

}  // namespace
