// The main output's line filter: the server's text cut into lines for a hook, whatever the
// chunks; hidden lines gone with their neighbours kept; colour spans placed around the right
// bytes with the server's colour restored after; a prompt judged at the end of a read pass and
// shown at once; the client's own text kept in stream order, and what the hook writes shown after
// the line it judged.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/connection/server_line_filter.h"
#include "client/display/null_output_display.h"

namespace {

// The text the display would get, with every other call as a marker in it.
class recording_output : public null_output_display {
 public:
  std::string text;
  int writes = 0;
  size_t largest = 0;
  bool pieces_end_lines = true;  // every write but the last one ended with a line end
  void write_ansi_text(const char* bytes, int length) override {
    if (!text.empty() && text.back() != '\n') pieces_end_lines = false;
    text.append(bytes, size_t(length));
    largest = std::max(largest, size_t(length));
    ++writes;
  }
  void write_text(const char* t) override { text += "{text:" + std::string(t) + "}"; }
  void set_ansi_codes(int, int) override { text += "{codes}"; }
  void reset_colors() override { text += "{reset}"; }
  void refresh_display() override { text += "{refresh}"; }
  void clear_all() override { text += "{clear}"; }
};

// Hides lines with "GAG" in them and colours every "red" red; records what it was given.
class table_hook : public server_line_hook {
 public:
  bool wanted = true;
  std::vector<std::string> seen;  // "line" or "prompt:line"
  output_display* echo_to = nullptr;
  bool wants_lines() override { return wanted; }
  void server_line(std::string_view plain, bool prompt, server_line_verdict& verdict) override {
    seen.push_back((prompt ? "prompt:" : "") + std::string(plain));
    verdict.gag = plain.find("GAG") != std::string_view::npos;
    for (size_t at = plain.find("red"); at != std::string_view::npos; at = plain.find("red", at + 3))
      verdict.colours.push_back({at, at + 3, "red"});
    if (echo_to && plain.find("echo") != std::string_view::npos) echo_to->write_ansi("<echoed>");
  }
};

struct filter_fixture {
  recording_output output;
  table_hook hook;
  server_line_filter filter{output};
  filter_fixture() { filter.set_hook(&hook); }
  // One read pass; chunk 0 gives it all at once, otherwise in pieces of that many bytes.
  void pass(const std::string& text, size_t chunk = 0) {
    filter.begin_server_text();
    if (chunk == 0) chunk = text.size() ? text.size() : 1;
    for (size_t at = 0; at < text.size(); at += chunk) {
      std::string piece = text.substr(at, chunk);
      filter.write_ansi_text(piece.data(), int(piece.size()));
    }
    filter.end_server_text();
  }
};

const std::string red_on = "\x1b[0m\x1b[31m";

TEST(ServerLineFilter, LinesAndVerdictsAreTheSameForAnyChunking) {
  const std::string stream =
      "\x1b[32mA green line\x1b[0m\r\n"
      "GAG this one\r\n"
      "\x1b[1m\x1b[33mthe red word\r\n"
      "no codes\n"
      "\x1b[32m<10hp>\x1b[0m ";
  filter_fixture whole;
  whole.pass(stream);
  EXPECT_EQ(whole.hook.seen, (std::vector<std::string>{"A green line", "GAG this one", "the red word", "no codes",
                                                        "prompt:<10hp> "}));
  EXPECT_EQ(whole.output.text,
            "\x1b[32mA green line\x1b[0m\r\n"
            "\x1b[1m\x1b[33mthe " + red_on + "red\x1b[0m\x1b[1m\x1b[33m word\r\n"
            "no codes\n"
            "\x1b[32m<10hp>\x1b[0m ");
  EXPECT_EQ(whole.output.writes, 1) << "a read pass reaches the display in one write";
  for (size_t chunk : {1, 2, 3, 7}) {
    // Pieces in one read pass: a prompt only where the pass ends.
    filter_fixture pieces;
    pieces.pass(stream, chunk);
    EXPECT_EQ(pieces.hook.seen, whole.hook.seen) << chunk;
    EXPECT_EQ(pieces.output.text, whole.output.text) << chunk;
  }
}

TEST(ServerLineFilter, AHiddenLineLeavesItsColourSequencesAndItsNeighbours) {
  filter_fixture f;
  f.pass("before\n\x1b[35mGAG magenta\nafter\n");
  EXPECT_EQ(f.output.text, "before\n\x1b[35mafter\n");
}

TEST(ServerLineFilter, ColoursRestoreTheServersStateAndSkipUnknownOrOverlappingSpans) {
  struct one_span : server_line_hook {
    std::vector<server_line_colour> spans;
    bool wants_lines() override { return true; }
    void server_line(std::string_view, bool, server_line_verdict& verdict) override { verdict.colours = spans; }
  };
  struct row {
    const char* name;
    std::string line;
    std::vector<server_line_colour> spans;
    std::string shown;
  };
  const std::vector<row> rows = {
      {"whole line", "abc\n", {{0, 3, "#55ff55"}}, "\x1b[0m\x1b[1m\x1b[32mabc\x1b[0m\n"},
      {"across a server colour", "\x1b[1m\x1b[34mab\x1b[0mcd\n", {{1, 3, "cyan"}},
       "\x1b[1m\x1b[34ma\x1b[0m\x1b[36mb\x1b[0mc\x1b[0md\n"},
      {"restores bright blue", "\x1b[1m\x1b[34mabc\n", {{1, 2, "cyan"}},
       "\x1b[1m\x1b[34ma\x1b[0m\x1b[36mb\x1b[0m\x1b[1m\x1b[34mc\n"},
      {"unknown colour", "abc\n", {{0, 1, "plaid"}}, "abc\n"},
      {"overlap: the first wins", "abcd\n", {{0, 2, "red"}, {1, 3, "blue"}}, red_on + "ab\x1b[0mcd\n"},
      {"past the end", "ab\n", {{1, 99, "red"}}, "a" + red_on + "b\x1b[0m\n"},
  };
  for (const auto& r : rows) {
    recording_output output;
    one_span hook;
    hook.spans = r.spans;
    server_line_filter filter(output);
    filter.set_hook(&hook);
    filter.begin_server_text();
    filter.write_ansi_text(r.line.data(), int(r.line.size()));
    filter.end_server_text();
    EXPECT_EQ(output.text, r.shown) << r.name;
  }
}

TEST(ServerLineFilter, APromptIsShownAtOnceAndItsLineJudgedWholeWhenItEnds) {
  filter_fixture f;
  f.pass("<hp> ");
  EXPECT_EQ(f.output.text, "<hp> ");
  f.pass("red\nGAG\n");
  EXPECT_EQ(f.hook.seen, (std::vector<std::string>{"prompt:<hp> ", "<hp> red", "GAG"}));
  // Only the part not yet shown is coloured.
  EXPECT_EQ(f.output.text, "<hp> " + red_on + "red\x1b[0m\n");

  // A hidden prompt's line, completed and hidden again, leaves nothing; shown, its start is lost.
  filter_fixture g;
  g.pass("GAG> ");
  g.pass("\nnext\n");
  EXPECT_EQ(g.output.text, "next\n");
  filter_fixture h;
  h.pass("> ");
  h.pass("GAG\nnext\n");
  EXPECT_EQ(h.output.text, "> \nnext\n") << "a line whose start is on screen keeps its line end";

  // A pass that ends inside an escape sequence holds the sequence back for the next pass.
  filter_fixture k;
  k.pass("> \x1b[3");
  EXPECT_EQ(k.output.text, "> ");
  k.pass("1mred\n");
  EXPECT_EQ(k.output.text, "> \x1b[31m" + red_on + "red\x1b[0m\x1b[31m\n");
}

TEST(ServerLineFilter, TheClientsOwnTextKeepsItsPlaceAndWhatTheHookWritesFollowsTheLine) {
  filter_fixture f;
  f.hook.echo_to = &f.filter;
  f.filter.begin_server_text();
  f.filter.write_ansi("one\ntw");
  f.filter.write_text("client");  // a tagged item's handler writing mid-line
  f.filter.write_ansi("o\nplease echo\nthree\n");
  f.filter.end_server_text();
  EXPECT_EQ(f.output.text, "one\ntw{text:client}o\nplease echo\n<echoed>three\n");
  EXPECT_EQ(f.hook.seen, (std::vector<std::string>{"one", "two", "please echo", "three"}));

  // Outside a read pass, text is the client's own and never judged.
  f.hook.seen.clear();
  f.filter.write_ansi("typed echo\n");
  f.filter.reset_colors();
  EXPECT_TRUE(f.hook.seen.empty());
}

TEST(ServerLineFilter, WithoutAHookOrWithoutTriggersTextPassesUncut) {
  filter_fixture f;
  f.hook.wanted = false;
  f.pass("GAG\npartial", 4);
  EXPECT_EQ(f.output.text, "GAG\npartial");
  EXPECT_EQ(f.output.writes, 3);
  EXPECT_TRUE(f.hook.seen.empty());

  recording_output output;
  server_line_filter bare(output);
  bare.begin_server_text();
  bare.write_ansi("GAG\n");
  bare.end_server_text();
  EXPECT_EQ(output.text, "GAG\n");
}

TEST(ServerLineFilter, ALineWithoutEndIsJudgedAtTheLimit) {
  filter_fixture f;
  std::string endless(server_line_filter::line_limit + 10, 'x');
  f.pass(endless + "\n", 4096);
  ASSERT_EQ(f.hook.seen.size(), 2u);
  EXPECT_EQ(f.hook.seen[0].size(), server_line_filter::line_limit);
  EXPECT_EQ(f.output.text, endless + "\n");
  EXPECT_LE(f.output.largest, server_line_filter::write_limit);
}

// A burst of many lines in one read pass (the parser hands it on in runs of 10000 bytes) is
// judged line by line and reaches the display in writes no larger than the parser's own, each
// holding whole lines, never as one write of the whole pass.
TEST(ServerLineFilter, AFloodInOneReadPassIsWrittenInBoundedPiecesOfWholeLines) {
  std::string burst = "\x1b[36mThe chronicle:\x1b[0m";
  for (int day = 1; day <= 1500; ++day) burst += "\nDay " + std::to_string(day) + ": the red bell rang.";
  burst += "\n";
  for (bool gagged : {false, true}) {
    filter_fixture f;
    if (gagged) burst.replace(burst.find("Day 700:"), 3, "GAG");
    f.pass(burst, 10000);
    EXPECT_EQ(f.hook.seen.size(), 1501u);
    EXPECT_EQ(f.hook.seen.back(), "Day 1500: the red bell rang.");
    EXPECT_LE(f.output.largest, server_line_filter::write_limit) << gagged;
    EXPECT_GT(f.output.writes, 1) << gagged;
    EXPECT_TRUE(f.output.pieces_end_lines) << gagged;
    EXPECT_NE(f.output.text.find("Day 1500: the " + red_on + "red\x1b[0m bell rang.\n"), std::string::npos);
    EXPECT_EQ(f.output.text.find(" 700: ") == std::string::npos, gagged) << "a hidden line in the flood";
  }
}

TEST(ServerLineFilter, DroppingTheHookPassesTheHeldLineOn) {
  filter_fixture f;
  f.filter.begin_server_text();
  f.filter.write_ansi("held");
  f.filter.set_hook(nullptr);
  f.filter.write_ansi(" more\n");
  f.filter.end_server_text();
  EXPECT_EQ(f.output.text, "held more\n");
}

}  // namespace
