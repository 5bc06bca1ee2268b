// The command line's spell checking without a display: the language codes taken from the
// settings and the words of a line a checker is asked about.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client/widgets/spell_check/spell_check_words.h"

namespace {

TEST(SpellCheckWords, LanguageCodes) {
  for (const char* code : {"en_US", "de", "sr-Latn", "pt_BR"}) EXPECT_TRUE(plausible_language_code(code)) << code;
  for (const char* code : {"", "_en", "en US", "../en", "en/US", "1en", "abcdefghijklmnopqrstuvwxyzabcdefg"}) {
    EXPECT_FALSE(plausible_language_code(code)) << code;
  }
}

TEST(SpellCheckWords, EachUnknownWordOnceInOrderSkippingWordsWithDigits) {
  const std::set<std::string> dictionary = {"say", "the", "don't", "caf\xc3\xa9", "is"};
  std::vector<std::string> asked;
  auto known = [&](std::string_view word) {
    asked.emplace_back(word);
    return dictionary.count(std::string(word)) > 0;
  };
  EXPECT_EQ(misspelled_words("say helo wrold, the helo don't 'caf\xc3\xa9' x2 is", known),
            (std::vector<std::string>{"helo", "wrold"}));
  EXPECT_EQ(asked, (std::vector<std::string>{"say", "helo", "wrold", "the", "helo", "don't", "caf\xc3\xa9", "is"}));
  EXPECT_TRUE(misspelled_words("", known).empty());
  EXPECT_EQ(misspelled_words("end'", known), (std::vector<std::string>{"end"}));
}

}  // namespace
