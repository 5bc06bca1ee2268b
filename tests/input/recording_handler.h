// A command_line_handler that records what the command line passes on.
#pragma once

#include <string>
#include <vector>

#include "client/input/command_line_model.h"

class recording_handler : public command_line_handler {
 public:
  std::vector<std::string> sent;
  std::vector<std::pair<int, bool>> keypad;
  std::vector<int> wheel;
  int control_keys = 0;
  int consume_control = 0;
  int consume_keypad = 1;

  int wheel_lines(int n) override {
    wheel.push_back(n);
    return 1;
  }
  int send_line(const std::string& text) override {
    sent.push_back(text);
    return 1;
  }
  int keypad_command(int code, bool repeat) override {
    keypad.emplace_back(code, repeat);
    return consume_keypad;
  }
  int control_key(const key_press&, edit_line&) override {
    ++control_keys;
    return consume_control;
  }
};

inline key_press press(input_key k, bool control = false, bool shift = false, bool alt = false) {
  key_press p;
  p.key = k;
  p.control = control;
  p.shift = shift;
  p.alt = alt;
  return p;
}
