// The twelve hint buttons as data: what the server's "bN" tags set (label, command, tooltip,
// enabled and lit), the two buttons shown while disconnected, and the column they are placed in.
#pragma once

#include <array>
#include <string>

struct hint_button_entry {
  std::string label;
  std::string command;
  std::string tooltip;
  bool enabled = false;
  bool lit = false;
  // Set by the server's tags; the two disconnected hints are the client's own. A click on a
  // server's button goes out as game input only (main_window_services::process_server_defined_line).
  bool server_defined = false;
};

class hint_buttons_model {
 public:
  static constexpr int count = 12;
  enum class setup_result { bogus, tooltip, defined, cleared };

  // tag "b1".."b12" (optionally followed by 't'), text the label and command lines.
  setup_result setup_button(const char* tag, const char* text);
  void reset_all();
  void show_disconnected_hints();

  std::array<hint_button_entry, count> buttons;
};

struct hint_button_place {
  bool shown = false;
  int x = 0, y = 0;
};

inline constexpr int hint_button_width = 97;
inline constexpr int hint_button_height = 26;

// The column from (x, y) down: disabled buttons hidden, the others 33 pixels apart, and a 16-pixel
// gap before the first button and before each one that follows a hidden one.
std::array<hint_button_place, hint_buttons_model::count> lay_out_hint_buttons(int x, int y,
                                                                               const hint_buttons_model& model);
