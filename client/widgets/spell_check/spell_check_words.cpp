/*
 * Checks spell-check language codes taken from the settings and picks the words of a command line
 * to send to a checker. misspelled_words scans the line once, left to right. It calls known for
 * every word that has no digit, and keeps the unknown ones in their first-seen order.
 */
#include "client/widgets/spell_check/spell_check_words.h"

#include <algorithm>

#include "client/input/word_completion.h"

// The length cap and the leading-letter test run first, so the per-character scan only sees
// non-empty codes of at most 32 characters.
bool plausible_language_code(std::string_view code) {
  if (code.empty() || code.size() > 32) return false;
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(code[0])) return false;
  return std::all_of(code.begin(), code.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-'; });
}

std::vector<std::string> misspelled_words(std::string_view line, const std::function<bool(std::string_view)>& known) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    if (!is_word_character(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    size_t start = i;
    bool digits = false;
    while (i < line.size()) {
      auto c = static_cast<unsigned char>(line[i]);
      // An apostrophe stays in the word only when a word character follows it. So "don't" is one
      // word, while the quote after "dogs'" ends the word and is skipped.
      bool inner_apostrophe = c == '\'' && i + 1 < line.size() && is_word_character(static_cast<unsigned char>(line[i + 1]));
      if (!is_word_character(c) && !inner_apostrophe) break;
      digits = digits || (c >= '0' && c <= '9');
      ++i;
    }
    std::string_view word = line.substr(start, i - start);
    // known is still called on repeated words, but each unknown word is stored once: "teh cat teh"
    // gives just "teh".
    if (!digits && !known(word) && std::find(out.begin(), out.end(), word) == out.end()) out.emplace_back(word);
  }
  return out;
}
