// The server's configuration commands: a word naming what they act on, then an action word. The
// part that serves a word registers its handler on the event hub (event_hub::serve_command_word);
// the dispatch only cuts the command into word and action and runs the word. These are the forms
// the handlers share.
#pragma once

#include <functional>

class TConfig;

// An action a word does not take goes to the debug log at level 2, naming operation.
using command_word_handler = std::function<void(const char* action)>;

// enable and disable set the switch (a configuration key by its file element, a string that
// lives as long as the handler) in config; flash, for a part that can flash, sets it and flashes.
// config outlives the handler.
command_word_handler switch_word(TConfig& config, const char* element, const char* operation,
                                 std::function<void()> flash = {});

// A display switched the way its menu entry does it (set_shown), and only when the switch differs
// in config; flash shows it first.
command_word_handler display_switch_word(const TConfig& config, const char* element, const char* operation,
                                         std::function<void(int on)> set_shown, std::function<void()> flash);

// A window that only flashes.
command_word_handler flash_word(const char* operation, std::function<void()> flash);
