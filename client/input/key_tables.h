// The fixed key tables of the command line: keypad walking codes and their commands, and the
// alias words of the function keys.
#pragma once

#include <string>

#include "client/input/key_press.h"

// The walking code of a keypad key (1 .. 11), or 0 for a key that does not walk.
int keypad_walking_code(input_key key);
// The command of a walking code, or null outside 1 .. 11.
const char* keypad_walking_command(int code);
// "f01" .. "f12", with "c" in front while Control is held or else "s" while Shift is held; empty
// when Alt is held without Control or Shift (nothing is sent then) or for no function key.
std::string function_key_alias(const key_press& press);
