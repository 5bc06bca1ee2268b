// The names of the server's button tags: "b" and a number sets up a hint button ("b3t" only its
// tooltip), "bf" and a number a function-key button. The dispatch and the button panels read them
// here alike, so a tag reaches the panel that will take it.
#pragma once

#include <string>

enum class button_tag_kind { none, hint, hint_tooltip, fkey };

struct button_tag {
  button_tag_kind kind = button_tag_kind::none;
  int number = 0;
};

// "bN", "bNt" or "bfN"; anything else (no number, a number below 1) is none.
button_tag parse_button_tag(const char* name);

// Labels and commands of buttons are kept to this many characters.
inline constexpr size_t button_text_limit = 400;

// The first line of text (up to LF, a CR before it dropped) from *cursor, which moves past the LF.
std::string take_button_line(const char*& cursor);
