// The colour sequences of the game text. The client reads one parameter per sequence, so
// bright colours are two sequences ("\x1b[1m" then the colour), never "1;33".
#pragma once

#include <string>
#include <string_view>

namespace world::ansi {

inline constexpr const char* reset = "\x1b[0m";
inline constexpr const char* bright = "\x1b[1m";
inline constexpr const char* red = "\x1b[31m";
inline constexpr const char* green = "\x1b[32m";
inline constexpr const char* yellow = "\x1b[33m";
inline constexpr const char* blue = "\x1b[34m";
inline constexpr const char* magenta = "\x1b[35m";
inline constexpr const char* cyan = "\x1b[36m";
inline constexpr const char* white = "\x1b[37m";

// Channel messages use tilde colours; the text port has only ANSI.
std::string tilde_to_ansi(std::string_view tilde_text);
// A player's own words in a tilde-coded message: '~' doubled so it cannot change colours.
std::string escape_tilde(std::string_view text);

}  // namespace world::ansi
