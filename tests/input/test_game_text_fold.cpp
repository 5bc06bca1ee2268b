// Folding typed and pasted text: what may reach the server is printable game text and line feeds.
#include <gtest/gtest.h>

#include "client/input/game_text_fold.h"

namespace {

TEST(GameTextFold, LineHandlingAndControls) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"a\r\nb\rc\nd", "a\nb\nc\nd"},
      {"\r\r\n", "\n\n"},
      {"tab\there", "tab here"},
      {"esc\x1b[1mx\x07\x08\x7f", "esc[1mx"},
      {"\xe2\x80\x9cquoted\xe2\x80\x9d", "\"quoted\""},
      {"\xff", "."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fold_to_game_text(c.in, 1000), c.out) << c.in;
}

TEST(GameTextFold, ArraySizeBoundsTheResult) {
  std::string big(200000, 'x');
  EXPECT_EQ(fold_to_game_text(big.c_str(), typed_line_fold_bytes).size(), 99999u);
  EXPECT_EQ(fold_to_game_text("abc", 1), "");
  EXPECT_EQ(fold_to_game_text("abc", 0), "");
  EXPECT_EQ(fold_to_game_text(nullptr, 10), "");
  // A CR cut off at the end still becomes a line feed, and never two.
  EXPECT_EQ(fold_to_game_text("ab\r\n", 4), "ab\n");
}

}  // namespace
