// What of a line of game text is worth saying: escape sequences and control bytes go, runs of
// blanks become one space, and the ends are trimmed. Empty when nothing is left to say.
#pragma once

#include <string>
#include <string_view>

std::string speakable_text(std::string_view text);
