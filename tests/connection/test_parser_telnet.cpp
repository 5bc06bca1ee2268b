// Telnet commands on both connections: removed from the text, the echo option switching hidden
// input, BEL and NUL, and the plain entry point that knows no tags.
#include <gtest/gtest.h>

#include <ostream>

#include "core/log.h"
#include "tests/connection/recording_parser_sink.h"
#include "tests/support/log_capture.h"

namespace {

using stream_t = std::vector<std::string>;
constexpr int IAC = 255, WILL = 251, WONT = 252, DO = 253, DONT = 254, GA = 249, SB = 250, ECHO = 1;

struct telnet_case {
  const char* label;
  std::string input;
  stream_t expected;
};

// Test names come from the table; this keeps CTest listings from dumping the raw bytes.
void PrintTo(const telnet_case& c, std::ostream* os) { *os << c.label; }

class parser_telnet : public ::testing::TestWithParam<telnet_case> {};

// Telnet handling is the same on both entry points.
TEST_P(parser_telnet, same_on_both_connections) {
  const telnet_case& c = GetParam();
  for (bool tagged : {true, false}) {
    recording_parser_sink sink;
    telnet_protocol_parser parser(sink);
    feed(parser, c.input, tagged);
    EXPECT_EQ(sink.stream(), c.expected) << (tagged ? "tagged" : "plain");
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, parser_telnet,
    ::testing::Values(
        telnet_case{"dont_echo_hides_input", "pw:" + bytes_of({IAC, DONT, ECHO}) + "x",
                    {"text:pw:", "hide", "text:x"}},
        telnet_case{"do_echo_shows_input", bytes_of({IAC, DO, ECHO}), {"show"}},
        telnet_case{"will_and_wont_echo_change_nothing", bytes_of({IAC, WILL, ECHO, IAC, WONT, ECHO}) + "a",
                    {"text:a"}},
        telnet_case{"other_options_ignored", "a" + bytes_of({IAC, DO, 63, IAC, DONT, 24}) + "b", {"text:ab"}},
        telnet_case{"doubled_iac_yields_nothing", "a" + bytes_of({IAC, IAC}) + "b", {"text:ab"}},
        telnet_case{"go_ahead_passes", "a" + bytes_of({IAC, GA}) + "b", {"text:ab"}},
        // A subnegotiation is not collected: its bytes after IAC SB show as text.
        telnet_case{"subnegotiation_bytes_show", bytes_of({IAC, SB}) + "xy" + bytes_of({IAC, 240}), {"text:xy"}},
        telnet_case{"bell_rings_and_is_not_shown", "a\ab", {"bell", "text:ab"}},
        telnet_case{"nul_dropped", std::string("a\0b", 3), {"text:ab"}},
        telnet_case{"high_bytes_are_text", "\x80\xfe", {"text:\x80\xfe"}}),
    [](const ::testing::TestParamInfo<telnet_case>& info) { return std::string(info.param.label); });

TEST(parser_plain, tags_are_ordinary_text) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, ";sgroup;x;egroup; and a;b", false);
  EXPECT_EQ(sink.stream(), (stream_t{"text:;sgroup;x;egroup; and a;b"}));
}

TEST(parser_plain, bytes_in_a_tag_state_are_dropped_without_state_change) {
  // Reachable only if a text connection were used without the reset every text connect does.
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, ";sgr");
  feed(parser, "abc", false);
  EXPECT_EQ(parser.state(), telnet_protocol_parser::state_start_tag);
  EXPECT_EQ(sink.stream(), stream_t{});
  parser.reset_parser();
  feed(parser, "abc", false);
  EXPECT_EQ(sink.stream(), (stream_t{"text:abc"}));
}

TEST(parser_batches, every_call_is_one_batch_even_when_empty) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  parser.process_tagged_rx_text(nullptr, 5);
  parser.process_plain_rx_text("", 0);
  feed(parser, "a;tx;b");
  EXPECT_EQ(sink.events, (stream_t{"begin", "end", "begin", "end", "begin", "text:a", "tag:x=/0", "text:b", "end"}));
}

TEST(parser_reset, returns_to_text_with_empty_names) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, ";sgroup;half");
  parser.reset_parser();
  EXPECT_EQ(parser.state(), telnet_protocol_parser::state_text);
  EXPECT_STREQ(parser.start_tag(), "");
  EXPECT_EQ(parser.count(), 0);
  feed(parser, "rest;;");
  EXPECT_EQ(sink.stream(), (stream_t{"text:rest;"}));
}

// A dispatch that resets the parser (a disconnect from inside a handler) is not undone.
TEST(parser_reset, reset_from_inside_a_dispatch_sticks) {
  struct resetting_sink : recording_parser_sink {
    telnet_protocol_parser* parser = nullptr;
    void tagged_item(const char* name, const char* data, int length) override {
      recording_parser_sink::tagged_item(name, data, length);
      parser->reset_parser();
    }
  } sink;
  telnet_protocol_parser parser(sink);
  sink.parser = &parser;
  feed(parser, ";sx;1;ex;after");
  EXPECT_EQ(parser.state(), telnet_protocol_parser::state_text);
  EXPECT_EQ(sink.stream(), (stream_t{"tag:x=1/1", "text:ex;after"}));
}

}  // namespace
