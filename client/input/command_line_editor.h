// tavik_command_line_editor: the command line as the client uses it. It supplies the keypad
// walking commands, function-key aliases, Control-key shortcuts and the sending of entered lines,
// all through the editor targets that the rest of the client fills.
#pragma once

#include "client/input/command_line_editor_logic.h"
#include "client/input/command_line_input.h"
#include "client/input/editor_targets.h"

class tavik_command_line_editor : public krel_command_line_input {
 public:
  tavik_command_line_editor(wxWindow* parent, wxWindowID id, editor_targets& targets);

  void manual_clipboard_paste() override { logic_.manual_clipboard_paste(*this); }
  int wheel_lines(int count) override { return logic_.wheel_lines(count); }
  int send_line(const std::string& text) override { return logic_.send_line(text); }
  int keypad_command(int code, bool repeat) override { return logic_.keypad_command(code, repeat); }
  int control_key(const key_press& press) override { return logic_.control_key(press, *this); }

 private:
  command_line_editor_logic logic_;
};
