// The system clipboard as game text: what goes on it and what comes off it is folded to 7-bit
// text first (transliterate_into). Both helpers retry a busy clipboard for up to 3 seconds.
#pragma once

#include <string>

// Puts the folded text on the clipboard as Unicode text. Returns 1, or 0 when the clipboard
// could not be opened (logged).
int set_clipboard_data(const char* text);
// Reads Unicode text from the clipboard, folded. Returns 1 when text was read; 0 when the
// clipboard could not be opened (logged) or holds no text.
int get_clipboard_data(std::string& text);
