// Attaches the command line and the command entry to the main window: creates the input window
// below the main output window, routes every command line through process_command_line, and fills
// the editor's hooks that the main output window can serve. Hooks that reach widgets of other
// subsystems stay open in command_line_editor_hooks() for those subsystems to fill.
#pragma once

#include <functional>

#include "client/input/editor_hooks.h"

class command_connection;
class control_commands;
class krel_input_window;
class tavik_command_line_editor;

struct command_entry_links {
  // The connection the commands use; null means the stand-in that is never connected. The
  // connection manager sets its adapter here when it lands.
  command_connection* connection = nullptr;
  std::function<void(const char* tag, const char* data, int from_user)> process_tagged_data;
  std::function<void()> clear_channel_displays;
};

// Sets the hook entries; call once before the main window is created, after
// install_main_output_hooks() (the input window is placed below the display it creates).
void install_command_line_hooks();

command_entry_links& command_entry();
editor_hooks& command_line_editor_hooks();
// Null before the main window built them.
krel_input_window* main_input_window();
tavik_command_line_editor* main_command_line();
control_commands* main_control_commands();

// The single entry of every command line (echo 1 for the user's own lines).
void process_command_line(const char* text, int echo);
