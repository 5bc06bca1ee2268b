// A key press as the command line sees it, free of any toolkit: the key, the character for plain
// character keys (upper case for letters, as keyboards report them), and the modifiers. Control
// stands for Control or Meta.
#pragma once

enum class input_key {
  character,
  other,
  modifier,  // Shift, Control, Alt, Meta and the lock keys pressed on their own
  backspace,
  tab,
  enter,
  keypad_enter,
  escape,
  home,
  end,
  left,
  right,
  up,
  down,
  page_up,
  page_down,
  keypad_home,
  keypad_up,
  keypad_page_up,
  keypad_left,
  keypad_right,
  keypad_end,
  keypad_down,
  keypad_page_down,
  keypad_center,
  clear,
  keypad_minus,
  keypad_plus,
  function,  // F1 .. F12, number in function_number
};

struct key_press {
  input_key key = input_key::other;
  int character = 0;        // for input_key::character
  int function_number = 0;  // 1 .. 12 for input_key::function
  bool control = false;
  bool shift = false;
  bool alt = false;
};

inline bool same_key(const key_press& a, const key_press& b) {
  return a.key == b.key && a.character == b.character && a.function_number == b.function_number;
}
