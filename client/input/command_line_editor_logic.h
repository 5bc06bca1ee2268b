// What the editor does with the keys the command line passes on: keypad walking commands,
// function-key aliases, the Control-key shortcuts, wheel scrolling and the sending of entered
// lines, all through editor_targets so it runs without a display.
#pragma once

#include "client/input/command_line_model.h"
#include "client/input/editor_targets.h"

class command_line_editor_logic : public command_line_handler {
 public:
  command_line_editor_logic(command_line_model& model, editor_targets& targets)
      : model_(model), targets_(targets) {}

  int wheel_lines(int count) override;
  int send_line(const std::string& text) override;
  int keypad_command(int code, bool repeat) override;
  int control_key(const key_press& press, edit_line& line) override;

  void manual_clipboard_paste(edit_line& line);

 private:
  int control_held_key(const key_press& press, edit_line& line);
  int plain_key(const key_press& press, edit_line& line);
  int function_key(const key_press& press);
  void release_hold();
  bool held();
  bool channel_follows();

  command_line_model& model_;
  editor_targets& targets_;
};
