// Channel messages carry tilde colour codes ("~C[gossip] ~YAuditor~W: ..."). A display that only
// takes ANSI text shows them in the same colours after this translation: each code becomes the
// escape sequence the interpreter maps to the same colour state, "~~" a tilde, an unknown code a
// tilde and the byte, and ESC (which tilde text drops) is dropped.
#pragma once

#include <string>
#include <string_view>

std::string tilde_text_to_ansi(std::string_view tilde_text);

// The words alone, for whatever does not draw colours (a script, a desktop notice, a voice): every
// code goes, "~~" is a tilde, a tilde at the end is dropped.
std::string without_tilde_codes(std::string_view tilde_text);
