// In-band tags on the RPC connection: what reaches the display and the dispatch, and which
// warnings a malformed tag leaves in the debug log.
#include <gtest/gtest.h>

#include <ostream>

#include "core/log.h"
#include "tests/connection/recording_parser_sink.h"
#include "tests/support/log_capture.h"

namespace {

using stream_t = std::vector<std::string>;

// One table row gives the input, the expected joined stream, and an optional log text.
struct tag_case {
  const char* label;
  std::string input;
  stream_t expected;
  std::string warning;  // a text the debug log must contain at level 2; empty for a clean log
};

// Test names come from the table; this keeps CTest listings from dumping the raw bytes.
void PrintTo(const tag_case& c, std::ostream* os) { *os << c.label; }

// This is a value-parameterized suite; each row of the table below becomes one named test.
class parser_tags : public ::testing::TestWithParam<tag_case> {};

// Each row gets a fresh parser at debug level 2. A row with no warning text requires the log to be
// completely empty.
TEST_P(parser_tags, emits_text_and_items_in_stream_order) {
  const tag_case& c = GetParam();
  log_capture log;
  debug_level = 2;
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, c.input);
  EXPECT_EQ(sink.stream(), c.expected);
  if (!c.warning.empty()) EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
  else EXPECT_EQ(log.text(), "");
}

// 63 characters is the longest accepted tag name and 64 the shortest rejected one. The rejected
// cases show the name dropped and the text after it displayed.
const std::string name63(63, 'n');
const std::string name64(64, 'n');

// The last argument names each test from its row's label.
INSTANTIATE_TEST_SUITE_P(
    cases, parser_tags,
    ::testing::Values(
        tag_case{"tagged_data", ";sgroup;a b c;egroup;", {"tag:group=a b c/5"}, ""},
        tag_case{"tag_without_data", ";tundivert;", {"tag:undivert=/0"}, ""},
        tag_case{"doubled_semicolon", "50;; off", {"text:50; off"}, ""},
        tag_case{"lone_semicolon", "a;b", {"text:a;b"},
                 "Warning in telnet_protocol_parser::process_tagged_rx_text(), semicolon found?\n"
                 "Current string data ->a;b<-\n"},
        tag_case{"text_keeps_its_place",
                 "before;sgroup;x;egroup;middle;tundivert;after",
                 {"text:before", "tag:group=x/1", "text:middle", "tag:undivert=/0", "text:after"}, ""},
        tag_case{"carriage_return_left_out_of_data_only", "a\r\n;sx;1\r\n2;ex;",
                 {"text:a\r\n", "tag:x=1\n2/3"}, ""},
        tag_case{"empty_data", ";sx;;ex;", {"tag:x=/0"}, ""},
        tag_case{"literal_after_item", ";sx;1;;", {"tag:x=1/1", "text:;"}, ""},
        tag_case{"end_tag_mismatch", ";sa;1;eb;",
                 {"tag:a=1/1"},
                 "Warning telnet_protocol_parser::process_tagged_rx_text(), tve tag 'b' does not match tvs tag 'a'.\n"},
        tag_case{"start_without_end", ";sa;1;sb;2;eb;",
                 {"tag:a=1/1", "tag:b=2/1"},
                 "Warning in telnet_protocol_parser::process_tagged_rx_text(), double start tags?  Previous was 'a'.\n"},
        tag_case{"end_without_start", "x;ey;z",
                 {"text:xz"},
                 "Warning in telnet_protocol_parser::process_tagged_rx_text(), end tag '' without start tag.\n"},
        tag_case{"name_of_63_accepted", ";s" + name63 + ";d;e" + name63 + ";", {"tag:" + name63 + "=d/1"}, ""},
        tag_case{"dataless_name_of_63_accepted", ";t" + name63 + ";", {"tag:" + name63 + "=/0"}, ""},
        tag_case{"start_name_of_64_rejected", ";s" + name64 + "rest;",
                 {"text:rest"},
                 "Warning in telnet_protocol_parser::process_tagged_rx_text(), tvs tag '" + name64 + "' too long?\n"},
        tag_case{"dataless_name_of_64_rejected", ";t" + name64 + "rest;",
                 {"text:rest"},
                 "Warning in telnet_protocol_parser::process_tagged_rx_text(), tvt tag '" + name64 + "' too long?\n"},
        tag_case{"end_name_of_64_rejected", ";sa;1;e" + name64 + "rest;",
                 {"tag:a=1/1", "text:rest"},
                 "Warning in telnet_protocol_parser::process_tagged_rx_text(), tve tag '" + name64 + "' too long?\n"}),
    [](const ::testing::TestParamInfo<tag_case>& info) { return std::string(info.param.label); });

// An end name of 64 characters is rejected, yet the item a=1 is still dispatched and "a" stays as
// the start tag. The next start therefore warns that the previous was 'a'.
TEST(parser_tags_state, end_name_too_long_keeps_the_start_tag_for_the_next_start_warning) {
  log_capture log;
  debug_level = 2;
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, ";sa;1;e" + std::string(64, 'n'));
  EXPECT_STREQ(parser.start_tag(), "a");
  feed(parser, ";sb;2;eb;");
  EXPECT_NE(log.text().find("double start tags?  Previous was 'a'."), std::string::npos);
  EXPECT_EQ(sink.stream(), (stream_t{"tag:a=1/1", "tag:b=2/1"}));
}

// The input holds a lone semicolon, a mismatched end tag, a stray end tag and a 70-character name.
// At level 1 none of their warnings reach the log.
TEST(parser_tags_state, warnings_stay_out_of_the_log_below_level_two) {
  log_capture log;
  debug_level = 1;
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, "a;b;sa;1;eb;;ex;;t" + std::string(70, 'n') + ";");
  EXPECT_EQ(log.text(), "");
}

}  // namespace
