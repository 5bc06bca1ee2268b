// The parser's fixed limits: text leaves in runs of at most 10000 bytes, tagged data of 15000
// bytes is discarded, and nothing a server sends makes any buffer grow.
#include <gtest/gtest.h>

#include "core/log.h"
#include "tests/connection/recording_parser_sink.h"
#include "tests/support/log_capture.h"

namespace {

using stream_t = std::vector<std::string>;

// 25000 bytes leave as two full 10000-byte runs and a 5000-byte remainder.
TEST(parser_limits, long_text_reaches_the_display_in_runs_of_10000) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, std::string(25000, 'x'));
  EXPECT_EQ(sink.runs, (std::vector<int>{10000, 10000, 5000}));
  sink.runs.clear();
  // The plain entry point uses the same run size. Runs were cleared first, so only this feed is
  // counted.
  feed(parser, std::string(10000, 'y'), false);
  EXPECT_EQ(sink.runs, (std::vector<int>{10000}));
}

// The largest data that is still accepted is dispatched whole, and its length is reported as
// 14999.
TEST(parser_limits, data_of_14999_bytes_is_dispatched) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  std::string data(14999, 'd');
  feed(parser, ";smap;" + data + ";emap;");
  EXPECT_EQ(sink.stream(), (stream_t{"tag:map=" + data + "/14999"}));
}

// After 15000 data bytes, the data and its end tag produce no item. The bytes that follow, "tail"
// and "next", are shown as text, and a warning is logged at level 2.
TEST(parser_limits, data_of_15000_bytes_is_discarded_and_the_rest_shown) {
  log_capture log;
  debug_level = 2;
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, ";smap;" + std::string(15000, 'd') + "tail;emap;next");
  EXPECT_EQ(sink.stream(), (stream_t{"text:tailnext"}));
  EXPECT_NE(log.text().find("Warning in telnet_protocol_parser::process_tagged_rx_text(), tagged data was too long, "
                            "discarding.\n"),
            std::string::npos);
  // The start tag outlives the discarded data.
  log.clear();
  feed(parser, ";sa;1;ea;");
  EXPECT_EQ(log.text(), "");
  // A second over-long map item leaves "map" as the pending start tag, so the following ;sgroup;
  // warns about it.
  feed(parser, ";smap;" + std::string(15000, 'd') + ";sgroup;g;egroup;");
  EXPECT_NE(log.text().find("double start tags?  Previous was 'map'."), std::string::npos);
}

// The input is 29998 bytes, but carriage returns are dropped from data and not counted. The 14999
// remaining characters stay under the limit.
TEST(parser_limits, carriage_returns_do_not_count_towards_the_data_limit) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  std::string data;
  for (int i = 0; i < 14999; ++i) data += "d\r";
  feed(parser, ";sx;" + data + ";ex;");
  ASSERT_EQ(sink.stream().size(), 1u);
  EXPECT_EQ(sink.stream()[0], "tag:x=" + std::string(14999, 'd') + "/14999");
}

// An endless tag or name from a broken server: the parser keeps dropping and showing text in
// bounded pieces and never holds more than its fixed buffers.
TEST(parser_limits, unterminated_items_stay_bounded) {
  // A million data bytes with no end tag must not push count past max_data_chars, and every text
  // run stays within text_run_limit. The openers start a start-tag name, a dataless-tag name, and
  // an end-tag name after a complete item, each 100000 bytes long.
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  std::string endless_data = ";sx;" + std::string(1000000, 'd');
  feed(parser, endless_data);
  EXPECT_LT(parser.count(), telnet_protocol_parser::max_data_chars);
  for (int run : sink.runs) EXPECT_LE(run, telnet_protocol_parser::text_run_limit);
  for (const char* opener : {";s", ";t", ";sa;1;e"}) {
    telnet_protocol_parser names(sink);
    feed(names, opener + std::string(100000, 'n'));
    EXPECT_LT(names.count(), telnet_protocol_parser::max_name_chars) << opener;
    EXPECT_LE(std::string(names.start_tag()).size(), 64u);
    EXPECT_LE(std::string(names.end_tag()).size(), 64u);
  }
}

// "Current string data ->" is 22 characters, so the difference measures the copied text. Only 5999
// bytes of the 8003-byte chunk are copied.
TEST(parser_limits, semicolon_warning_copies_at_most_a_buffer_of_the_chunk) {
  log_capture log;
  debug_level = 2;
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, "a;b" + std::string(8000, 'z'));
  std::string text = log.text();
  auto start = text.find("Current string data ->");
  ASSERT_NE(start, std::string::npos);
  auto end = text.find("<-\n", start);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(end - start - 22, 5999u);
}

}  // namespace
