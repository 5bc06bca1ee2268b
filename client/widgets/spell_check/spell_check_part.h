// Spell checking of the command line as a part of the main window: with the character setting
// spell_check on (a Preferences check item; off by default), misspelled words in the command line
// are underlined and its context menu offers corrections and the languages, through gspell on the
// entry's GtkTextView. The dictionary is the system setting spell_check_language. Nothing is
// checked while the input is hidden (a password), and nothing changes what is sent.
#pragma once

#include <memory>

#include "client/widgets/main_window_part.h"

std::unique_ptr<main_window_part> make_spell_check_part();
