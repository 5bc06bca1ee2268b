// process_command_line: the single entry for every command line the player typed or the client
// generated. The player's aliases expand it first (not a "//" command, not a hidden password
// line); then each command is echoed, run when it is one of the client's own "//" commands, sent
// to the server while connected and, while disconnected, understood as a connect or quit word.
// process_expanded_line is that second half, for commands the scripts have already expanded.
//
// process_server_defined_line: the entry for a line whose text the server chose (a hint button's
// command, a popup's open command and the lines that name a popup). Such a line is only ever game
// input: it is sent to the server as text while connected and refused otherwise. A line that
// starts with "//" is refused even while connected, because the server has no use for the
// client's own command words and a player who clicks a button must never have them run (or sent)
// in their name. Refused lines are neither echoed nor run, and the debug log names them.
#pragma once

#include <functional>

#include "client/commands/command_interfaces.h"
#include "client/display/output_display.h"

inline constexpr const char* client_version_text = "1.100-w32-rc5";

class control_commands {
 public:
  control_commands(output_display& output, command_connection& connection,
                   command_shell& shell)
      : output_(output), connection_(connection), shell_(shell) {}

  // echo is 1 for lines the user typed (or a button sent for the user), 0 for generated ones.
  void process_command_line(const char* text, int echo);
  void process_expanded_line(const char* text, int echo);
  void process_server_defined_line(const char* text, int echo);
  // Null until the scripts start and again when they stop.
  void set_scripts(command_scripts* scripts) { scripts_ = scripts; }
  // Told each command echo the main output shows, with the command's text (never a hidden line).
  void set_echo_listener(std::function<void(const char* text)> listener) { echo_listener_ = std::move(listener); }

  // The blocks that menus and other commands show as well.
  void show_help_screen();
  void show_keyboard_help();
  void show_version();
  void show_history();
  void show_debug_status();
  void change_debug_file(const char* name);
  void change_debug_level(const char* argument);

  bool suspended() const { return suspended_; }
  bool linewrap() const { return linewrap_; }

 private:
  void echo_line(const char* text);
  bool run_control_command(const char* text, const char* argument);
  void run_disconnected_word(const char* text, const char* argument);
  void show_sconnect_syntax();
  void show_colorflash_syntax();
  void block_start();
  void write(const char* text);

  output_display& output_;
  command_connection& connection_;
  command_shell& shell_;
  command_scripts* scripts_ = nullptr;
  std::function<void(const char*)> echo_listener_;
  bool suspended_ = false;
  bool linewrap_ = true;
};
