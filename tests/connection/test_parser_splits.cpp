// Chunking never changes what the parser emits: every stream gives the same recorded output
// whole, cut in two at every byte, and fed one byte at a time.
#include <gtest/gtest.h>

#include <random>

#include "core/log.h"
#include "tests/connection/recording_parser_sink.h"
#include "tests/support/log_capture.h"

namespace {

using stream_t = std::vector<std::string>;
// These are telnet byte values: IAC 255, DO 253, DONT 254 and the ECHO option 1.
constexpr int IAC = 255, DO = 253, DONT = 254, ECHO = 1;

// Cuts are ascending absolute offsets. Each piece runs from the previous cut to this one, then the
// rest follows, so a cut of 0 or of the input size feeds an empty chunk. A fresh parser per call
// makes outputs comparable.
stream_t parse_in_pieces(const std::string& input, const std::vector<size_t>& cuts, bool tagged) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  size_t from = 0;
  for (size_t cut : cuts) {
    feed(parser, input.substr(from, cut - from), tagged);
    from = cut;
  }
  feed(parser, input.substr(from), tagged);
  return sink.stream();
}

// The inputs cover multi-line tagged data, a tag name split inside a literal, doubled semicolons,
// telnet echo commands with a bell, dataless tags, stray end tags, IAC IAC, and a rejected
// 64-character name followed by data with CRLF.
const std::vector<std::string>& split_inputs() {
  static const std::vector<std::string> inputs = {
      "You see;sgroup;120 150 80 100 60 70 Aldo\n40 40 0 0 55 60 -Rex-;egroup; here.\n",
      ";sgr" "oup;x;egroup;",
      "hp 50;; mp 20" + bytes_of({IAC, DONT, ECHO}) + "Password: " + bytes_of({IAC, DO, ECHO}) + "\a ok",
      ";tundivert;;tb3t;;sbf1;Look\nlook;ebf1;a;b;e;x" + bytes_of({IAC, IAC}) + "z",
      ";s" + std::string(64, 'n') + "x;sok;1\r\n2;eok;" + std::string(30, 'w'),
  };
  return inputs;
}

TEST(parser_splits, a_cut_at_any_byte_changes_nothing) {
  log_capture log;  // the malformed inputs warn; keep that out of the test output
  debug_level = 2;
  for (bool tagged : {true, false}) {
    for (const auto& input : split_inputs()) {
      stream_t whole = parse_in_pieces(input, {}, tagged);
      // Cuts run from 0 to the size inclusive, so empty first and empty last pieces are tried too.
      for (size_t cut = 0; cut <= input.size(); ++cut) {
        ASSERT_EQ(parse_in_pieces(input, {cut}, tagged), whole) << "cut at " << cut << " of " << input;
      }
    }
  }
}

TEST(parser_splits, one_byte_at_a_time_changes_nothing) {
  log_capture log;
  debug_level = 2;
  std::string all;
  for (const auto& input : split_inputs()) all += input;
  // Over-long map data and a 12000-byte tail make byte-at-a-time feeding also cross the data
  // discard and the 10000-byte run limit.
  all += ";smap;" + std::string(15000, 'm') + "after;emap;" + std::string(12000, 't');
  for (bool tagged : {true, false}) {
    std::vector<size_t> every;
    // A cut at every offset from 1 makes each byte its own chunk.
    for (size_t i = 1; i < all.size(); ++i) every.push_back(i);
    EXPECT_EQ(parse_in_pieces(all, every, tagged), parse_in_pieces(all, {}, tagged));
  }
}

TEST(parser_splits, random_chunking_of_a_mixed_stream) {
  std::string all;
  for (const auto& input : split_inputs()) all += input;
  all = all + all + all;
  stream_t whole = parse_in_pieces(all, {}, true);
  // The fixed seed keeps failures repeatable. The first cut falls at 0–8 and each later one 1–17
  // bytes after the previous.
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<size_t> cuts;
    for (size_t at = rng() % 9; at < all.size(); at += 1 + rng() % 17) cuts.push_back(at);
    ASSERT_EQ(parse_in_pieces(all, cuts, true), whole) << "round " << round;
  }
}

// Each feed is its own batch, even when it only holds pending command bytes. Hide is emitted once
// ECHO completes IAC DONT ECHO, ahead of "b".
TEST(parser_splits, iac_at_the_end_of_a_chunk_completes_in_the_next) {
  recording_parser_sink sink;
  telnet_protocol_parser parser(sink);
  feed(parser, "a" + bytes_of({IAC}));
  feed(parser, bytes_of({DONT}));
  feed(parser, bytes_of({ECHO}) + "b");
  EXPECT_EQ(sink.events, (stream_t{"begin", "text:a", "end", "begin", "end", "begin", "hide", "text:b", "end"}));
}

}  // namespace
