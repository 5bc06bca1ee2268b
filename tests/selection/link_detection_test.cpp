#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "client/display/link_detection.h"

namespace {

// The link found when clicking the character `at` (marked in the case by its index into text),
// or "" for none.
std::string link_at(const std::string& text, int at) {
  krel_link_span span;
  if (!find_link_at(text.data(), int(text.size()), at, &span)) return "";
  return link_text(text.data(), span);
}

struct link_case {
  const char* text;
  const char* click;  // a substring of text whose first character is clicked
  const char* link;   // expected link, "" for none
};

const link_case cases[] = {
    {"see http://example.com/page now", "example", "http://example.com/page"},
    {"see http://example.com/page now", "see", ""},
    {"visit https://a.example.org/x?y=1&z=2, then", "a.example", "https://a.example.org/x?y=1&z=2"},
    {"ftp://files.example.net/pub.", "files", "ftp://files.example.net/pub"},
    // Balanced parentheses in the path stay, the full stop after them goes.
    {"read http://en.example.org/wiki/Thing_(game). Later", "wiki", "http://en.example.org/wiki/Thing_(game)"},
    // A bare www. host in parentheses loses them.
    {"(www.example.com)", "example", "www.example.com"},
    {"(see www.example.com/a).", "www", "www.example.com/a"},
    {"[http://example.com/x]", "http", "http://example.com/x"},
    {"{www.example.com}", "www", "www.example.com"},
    {"go to www.example.com...", "www", "www.example.com"},
    {"is it example.com?", "example", "example.com"},
    // A scheme glued to the text before it still starts the link.
    {"foo:http://example.com/a", "example", "http://example.com/a"},
    {"<http://example.com/a>", "http", "http://example.com/a"},
    {"\"http://example.com/a\"", "com", "http://example.com/a"},
    {"'www.example.com'", "www", "www.example.com"},
    // E-mail addresses are not links; with a scheme '@' is allowed.
    {"mail bob@example.com today", "bob", ""},
    {"mail bob@example.com today", "example", ""},
    {"http://user@example.com/", "user", "http://user@example.com/"},
    // Host names without a scheme: port rules, "..", path before the first dot.
    {"at example.com:8080/path", "example", "example.com:8080/path"},
    {"at example.com:8080", "example", "example.com:8080"},
    {"at example.com:0808/path", "example", ""},
    {"at example..com", "example", ""},
    {"at a/b.com", "a/b", ""},
    // The last name part: one letter no, two to four yes, six no, capitals no.
    {"host.c", "host", ""},
    {"host.io", "host", "host.io"},
    {"host.info", "host", "host.info"},
    {"host.abcdef", "host", ""},
    {"host.COM", "host", ""},
    {"host.com/path/more", "path", "host.com/path/more"},
    // No dot at all, or only punctuation.
    {"http://localhost", "local", ""},
    {"just words here", "words", ""},
    {"...", ".", ""},
    {"say hello.", "hello", ""},
    // Clicking the trimmed punctuation finds nothing.
    {"(www.example.com)", "(", ""},
    {"www.example.com.", "com.", "www.example.com"},
    // A closing bracket without its partner ends the link.
    {"http://example.com/a)b", "a)b", "http://example.com/a"},
    {"http://example.com/a)b", ")b", ""},
    // Text around a link: non-link bytes end it.
    {"x*www.example.com*y", "www", "www.example.com"},
    {"www.example.com\x7f" "abc", "www", "www.example.com"},
    {"caf\xc3\xa9 www.example.com", "www", "www.example.com"},
};

TEST(link_detection, table_of_texts_and_clicks) {
  for (const link_case& c : cases) {
    std::string text = c.text;
    size_t at = text.find(c.click);
    ASSERT_NE(at, std::string::npos) << c.text;
    EXPECT_EQ(link_at(text, int(at)), c.link) << "text '" << c.text << "' clicked at '" << c.click << "'";
  }
}

TEST(link_detection, every_character_of_a_link_finds_the_same_link) {
  const std::string text = "go www.example.com/a_(b) now";
  const std::string link = "www.example.com/a_(b)";
  size_t first = text.find(link);
  for (size_t i = 0; i < text.size(); ++i) {
    bool inside = i >= first && i < first + link.size();
    EXPECT_EQ(link_at(text, int(i)), inside ? link : "") << "at " << i;
  }
}

TEST(link_detection, positions_outside_the_text_and_empty_text) {
  const std::string text = "www.example.com";
  EXPECT_EQ(link_at(text, -1), "");
  EXPECT_EQ(link_at(text, int(text.size())), "");
  krel_link_span span;
  EXPECT_EQ(find_link_at(nullptr, 0, 0, &span), 0);
  EXPECT_EQ(find_link_at("", 0, 0, &span), 0);
  // The text need not be terminated: only `length` bytes are looked at.
  const char unterminated[] = {'w', 'w', 'w', '.', 'a', 'b', '.', 'c', 'o', 'm', '.', 'x'};
  ASSERT_EQ(find_link_at(unterminated, 10, 2, &span), 1);
  EXPECT_EQ(span.start, 0);
  EXPECT_EQ(span.end, 9);
}

TEST(link_detection, only_web_links_may_be_opened) {
  const std::pair<const char*, bool> cases[] = {
      {"http://example.com/", true},
      {"https://example.com/a?b=c", true},
      {"www.example.com", true},
      {"ftp://example.com/file", false},
      {"example.com", false},
      {"HTTP://example.com", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"-http://example.com", false},
      {"http://example.com/ --flag", false},
      {"http://example.com/\n", false},
      {"", false},
      {nullptr, false},
  };
  for (const auto& [url, openable] : cases) EXPECT_EQ(link_may_be_opened(url), openable) << (url ? url : "(null)");
}

}  // namespace
