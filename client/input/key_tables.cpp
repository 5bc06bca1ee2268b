/*
 * Holds the fixed tables of keypad walking keys and function key aliases. keypad_walking_code
 * turns a keypad key into a code from 1 to 11, and that code indexes keypad_walking_command's
 * table at code-1; function_key_alias builds the alias word from the function number and the
 * modifiers.
 */
#include "client/input/key_tables.h"

#include <cstdio>

int keypad_walking_code(input_key key) {
  switch (key) {
    case input_key::keypad_home: return 1;
    case input_key::keypad_up: return 2;
    case input_key::keypad_page_up: return 3;
    case input_key::keypad_left: return 4;
    case input_key::keypad_right: return 5;
    case input_key::keypad_end: return 6;
    case input_key::keypad_down: return 7;
    case input_key::keypad_page_down: return 8;
    case input_key::keypad_center:
    // Clear shares code 9 with the keypad centre, so both send "scan -tv".
    case input_key::clear: return 9;
    case input_key::keypad_minus: return 10;
    case input_key::keypad_plus: return 11;
    default: return 0;
  }
}

const char* keypad_walking_command(int code) {
  static const char* const commands[] = {"northwest", "north", "northeast", "west",
                                         "east",      "southwest", "south", "southeast",
                                         "scan -tv",  "down",  "up"};
  // Codes start at 1 so that 0 can mean no walk; code 2 reads commands[1], "north".
  if (code < 1 || code > 11) return nullptr;
  return commands[code - 1];
}

std::string function_key_alias(const key_press& press) {
  if (press.key != input_key::function || press.function_number < 1 || press.function_number > 12) {
    return {};
  }
  const char* prefix = "";
  // Control wins over Shift, and Shift wins over Alt, so Control+Shift+F3 gives "cf03".
  if (press.control) {
    prefix = "c";
  } else if (press.shift) {
    prefix = "s";
  } else if (press.alt) {
    return {};
  }
  char word[8];
  // word[8] holds the longest alias, "cf12", plus its NUL; %02d pads the number, so F3 becomes
  // "f03".
  std::snprintf(word, sizeof word, "%sf%02d", prefix, press.function_number);
  return word;
}
