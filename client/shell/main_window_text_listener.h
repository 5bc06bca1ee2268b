// Where the game-text windows (the main output, popup displays, channel tabs) send what is not
// theirs to handle: a link click opens the page at the main window's next tick, a middle click
// pastes into the command line, and the character's url_hotlinking says whether links are live.
#pragma once

#include "client/display/textctrl_window.h"

class command_line_part;
class main_window_services;

class main_window_text_listener : public tavik_window_listener {
 public:
  // Both outlive the listener.
  main_window_text_listener(main_window_services& window, command_line_part& command_line)
      : window_(window), command_line_(command_line) {}

  void open_url(const char* url) override;
  void paste_into_command_line() override;
  bool links_clickable() override;

 private:
  main_window_services& window_;
  command_line_part& command_line_;
};
