// The command line's spell checking without the toolkit: which language codes are taken from the
// settings, and which words of a line a checker is asked about.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Letters, digits, '_' and '-', at most 32, beginning with a letter ("en_US", "de", "sr-Latn");
// anything else falls back to the default language.
bool plausible_language_code(std::string_view code);

// The words of the line (UTF-8) the checker does not know, in order, each once. A word runs over
// letters, digits and apostrophes inside it ("don't"); words with digits are not asked about.
std::vector<std::string> misspelled_words(std::string_view line, const std::function<bool(std::string_view)>& known);
