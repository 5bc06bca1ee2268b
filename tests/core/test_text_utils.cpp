/*
 * Tests the text helpers: word walking with next_arg and last_arg, line skipping with next_line,
 * case-insensitive word and prefix comparisons, abbreviation matching, parse_int, safe_strcpy and
 * fget_line. The null and overflow cases also compare the exact notices that log_capture collects.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/log.h"
#include "core/text_utils.h"
#include "tests/support/log_capture.h"

namespace {

TEST(TextUtils, NextArgWalksWordsAndKeepsTheRest) {
  const char* text = "one  two three";
  // next_arg skips the first word and the whitespace run after it, two spaces here, and returns
  // the rest of the text from the next word on.
  const char* second = next_arg(text);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second, "two three");
  EXPECT_STREQ(next_arg(second), "three");
  // With no further word, even when whitespace trails, the result is null.
  EXPECT_EQ(next_arg("single"), nullptr);
  EXPECT_EQ(next_arg("trailing \t\n"), nullptr);
  EXPECT_STREQ(next_arg("\tlead\nnext"), "next");
  EXPECT_STREQ(last_arg(text), "three");
  // Text made only of whitespace has no word, and last_arg returns the text itself.
  EXPECT_STREQ(last_arg("   "), "   ");
}

TEST(TextUtils, NullArgumentsAreReportedAndYieldNothing) {
  log_capture log;
  EXPECT_EQ(next_arg(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(last_arg(nullptr), nullptr);
  EXPECT_EQ(next_line(static_cast<const char*>(nullptr)), nullptr);
  // Each null call logs one sanity line naming its function, in call order.
  EXPECT_EQ(log.text(),
            "krel_core.sanity Error in next_arg(), NULL pointer passed in.\n"
            "krel_core.sanity Error in last_arg(), NULL pointer passed in.\n"
            "krel_core.sanity Error in next_line(), NULL pointer passed in.\n");
}

TEST(TextUtils, NextLineSkipsOneLineEndPair) {
  struct row {
    const char* text;
    const char* expected;
  } rows[] = {
      {"a\r\nb", "b"}, {"a\n\rb", "b"}, {"a\n\nb", "\nb"}, {"a\rb", "b"},
      {"a\n", nullptr}, {"abc", nullptr}, {"", nullptr}, {"a\r\n\r\nb", "\r\nb"},
  };
  // CR LF and LF CR each count as one line end, while LF LF is two, so "a\n\nb" gives "\nb"; a
  // line end with nothing after it, or no line end at all, gives null.
  for (const auto& r : rows) {
    const char* got = next_line(r.text);
    if (!r.expected) {
      EXPECT_EQ(got, nullptr) << r.text;
    } else {
      ASSERT_NE(got, nullptr) << r.text;
      EXPECT_STREQ(got, r.expected);
    }
  }
}

TEST(TextUtils, WordComparisons) {
  // Only A to Z compare without case, leading spaces are skipped, and the word must end where more
  // text would begin, so "Content-Length:12" fails because '1' follows the colon.
  EXPECT_TRUE(word_equal("Content-Length: 12", "content-length:"));
  EXPECT_FALSE(word_equal("Content-Length:12", "content-length:"));
  EXPECT_TRUE(word_equal("  look at me", "LOOK"));
  EXPECT_FALSE(word_equal("looking", "look"));
  EXPECT_FALSE(word_equal(nullptr, "x"));
  EXPECT_FALSE(word_equal("\xc4", "\xe4"));  // only A-Z fold
  // word_in_list compares the first word of the text with each word of the list.
  EXPECT_TRUE(word_in_list("post /x", "PUT POST"));
  EXPECT_FALSE(word_in_list("GET", "PUT POST"));
  // prefix_match takes the first word of its first argument and checks that the second argument
  // starts with it; "HTTP/1.1 200" fails because its word "HTTP/1.1" is longer than "HTTP/".
  EXPECT_TRUE(prefix_match("HTTP/", "HTTP/1.1 200 OK"));
  EXPECT_TRUE(prefix_match("http/ trailing words", "HTTP/1.1"));
  EXPECT_FALSE(prefix_match("HTTP/", "HTTX/1.1"));
  EXPECT_FALSE(prefix_match("HTTP/1.1 200", "HTTP/"));
}

TEST(TextUtils, AbbreviationMinimums) {
  struct row {
    const char* typed;
    const char* command;
    int minimum;
    int expected;
  } rows[] = {
      {"//qu", "//quit", 6, 0},
      {"//QUIT", "//quit", 6, 6},
      {"//disc", "//disconnect", 6, 6},
      {"//dis", "//disconnect", 6, 0},
      {"//disconnectx", "//disconnect", 6, 0},
      {"ex", "exit", 2, 2},
      {"e", "exit", 2, 0},
      {"", "exit", 0, 0},
      {"//quit now", "//quit", 6, 6},
  };
  // abbrev_match returns the typed word's length when that word has at least minimum characters
  // and is a case-insensitive prefix of the command: "//dis" has 5 against 6 and gives 0,
  // "//disconnectx" runs past the command, "//quit now" gives 6 from its first word, and an empty
  // word gives 0 even with minimum 0.
  for (const auto& r : rows) {
    EXPECT_EQ(abbrev_match(r.typed, r.command, r.minimum), r.expected) << r.typed << " vs " << r.command;
  }
  // abbrev_match_list gives the index of the matching word, so "sco" matches "sconnect" at 1
  // rather than "connect", and -1 when nothing matches.
  EXPECT_EQ(abbrev_match_list("sco", "connect sconnect", 3), 1);
  EXPECT_EQ(abbrev_match_list("zz", "connect sconnect", 2), -1);
}

TEST(TextUtils, ParseIntAcceptsSignThenDigit) {
  struct row {
    const char* text;
    bool ok;
    int value;
  } rows[] = {{"-12abc", true, -12}, {"+7", true, 7}, {"42", true, 42},  {"+", false, 0},
              {"abc", false, 0},    {"- 1", false, 0}, {"", false, 0}, {"0", true, 0}};
  for (const auto& r : rows) {
    int value = 99;
    // A sign must be followed directly by a digit, and digits are read up to the first non-digit,
    // so "-12abc" gives -12; value is compared only on success.
    EXPECT_EQ(parse_int(r.text, &value), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(value, r.value) << r.text;
    }
  }
}

TEST(TextUtils, SafeStrcpyCutsAndReports) {
  log_capture log;
  char dest[8];
  // dest size 8 holds seven characters and the terminator; the cut copy returns 0 and the notice
  // quotes the whole source.
  EXPECT_EQ(safe_strcpy(dest, "0123456789", sizeof dest), 0);
  EXPECT_STREQ(dest, "0123456");
  EXPECT_EQ(log.text(), "krel_core.sanity Error in safe_strcpy(), overflow of dest, size 8. String was: ->0123456789<-\n");
  // Seven characters fit exactly and return 1.
  EXPECT_EQ(safe_strcpy(dest, "0123456", sizeof dest), 1);
  // A null source empties dest and still reports failure.
  EXPECT_EQ(safe_strcpy(dest, nullptr, sizeof dest), 0);
  EXPECT_STREQ(dest, "");
  EXPECT_EQ(safe_strcpy(nullptr, "x", 4), 0);
  EXPECT_EQ(safe_strcpy(dest, "x", 0), 0);
}

TEST(TextUtils, FgetLineCountsAndSplitsCrLf) {
  FILE* f = tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("abc\r\nlonger line here\nlast", f);
  std::rewind(f);
  char buffer[8];
  log_capture log;
  EXPECT_EQ(fget_line(f, buffer, sizeof buffer), 5);  // 3 characters + terminator + 1
  EXPECT_STREQ(buffer, "abc");
  // The CR ends the first line, so the LF after it is read as an empty line: 0 characters +
  // terminator + 1.
  EXPECT_EQ(fget_line(f, buffer, sizeof buffer), 2);  // the LF of CR LF: an empty line
  EXPECT_STREQ(buffer, "");
  EXPECT_GT(fget_line(f, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "longer ");
  EXPECT_NE(log.text().find("Warning in fget_line(), string overflow.  String was:"), std::string::npos);
  // The overflowing read dropped the rest of its line, so the next call gives "last", 4 +
  // terminator + 1 = 6, even though no line end follows it.
  EXPECT_EQ(fget_line(f, buffer, sizeof buffer), 6);
  EXPECT_STREQ(buffer, "last");
  // 0 marks the end of the file.
  EXPECT_EQ(fget_line(f, buffer, sizeof buffer), 0);
  std::fclose(f);
}

}  // namespace
