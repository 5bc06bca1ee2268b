/*
 * Tests splitting raw client bytes into lines: CR, LF and CRLF each end a line, telnet commands
 * are removed, and tabs, control bytes and high bytes are cleaned. Every case must give the same
 * lines whether fed whole or one byte at a time, and a line over the cap is reported once and
 * dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/line_input.h"

using namespace world;

namespace {

// Records each line, and a "<too long>" marker in place of each discarded line, in the order the
// sink was called.
struct collected : line_input_sink {
  std::vector<std::string> lines;
  void line(std::string_view l) override { lines.emplace_back(l); }
  void line_too_long() override { lines.emplace_back("<too long>"); }
};

std::vector<std::string> whole(const std::string& input) {
  line_input in;
  collected c;
  in.feed(input, c);
  return c.lines;
}

// Feeding one byte per call checks that state such as a half-read telnet command carries across
// feed calls.
std::vector<std::string> byte_at_a_time(const std::string& input) {
  line_input in;
  collected c;
  for (char ch : input) in.feed(std::string_view(&ch, 1), c);
  return c.lines;
}

}  // namespace

TEST(LineInput, SplitsCleansAndDropsTelnet) {
  struct item {
    std::string input;
    std::vector<std::string> lines;
  };
  const item cases[] = {
      {"look\n", {"look"}},
      {"a\r\nb\rc\n", {"a", "b", "c"}},
      {"\r\n\n", {"", ""}},
      {"no end yet", {}},
      {"say hi\xff\xfd\x3f there\n", {"say hi there"}},             // keepalive IAC DO 63
      {"x\xff\xfa\x18\x01junk\xff\xf0y\n", {"xy"}},                // subnegotiation
      {"a\xff\xff" "b\xff\xf1" "c\n", {"abc"}},                       // IAC IAC, IAC NOP
      {"t\tab\x01\x1b[31m\x7f\xe9z\n", {"t ab[31mz"}},             // tab, controls, high bytes
      {std::string("nul\0led\n", 8), {"nulled"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(whole(c.input), c.lines);
    EXPECT_EQ(byte_at_a_time(c.input), c.lines);
  }
}

TEST(LineInput, OverLongLineIsDiscardedWholeAndTheNextOneIsFine) {
  // A line of exactly max_input_line characters still passes; one character more is reported as
  // too long.
  std::string exact(max_input_line, 'a');
  EXPECT_EQ(whole(exact + "\n"), std::vector<std::string>{exact});
  std::string input = std::string(max_input_line + 1, 'b') + "\nlook\n";
  std::vector<std::string> expected{"<too long>", "look"};
  EXPECT_EQ(whole(input), expected);
  EXPECT_EQ(byte_at_a_time(input), expected);
  // A line that never ends costs nothing beyond the cap.
  line_input in;
  collected c;
  // Ten million bytes with no line end yield nothing until the newline, then a single marker.
  for (int i = 0; i < 1000; ++i) in.feed(std::string(10000, 'z'), c);
  in.feed("\n", c);
  EXPECT_EQ(c.lines, std::vector<std::string>{"<too long>"});
}
