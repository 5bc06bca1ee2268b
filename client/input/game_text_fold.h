// Text typed or pasted into the command line, folded to what may reach the server: 7-bit game
// text whose only control character is the line feed. Line breaks of any convention become line
// feeds, tabs become blanks; everything else outside 32-126 was already dropped or transliterated.
#pragma once

#include <string>

inline constexpr int typed_line_fold_bytes = 100000;
inline constexpr int pasted_text_fold_bytes = 500000;

// Folds NUL-terminated UTF-8 into at most array_bytes - 1 characters.
std::string fold_to_game_text(const char* utf8, int array_bytes);
