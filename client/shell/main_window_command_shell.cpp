/*
 * Carries out on the main window's behalf what a typed command asks of it. Tagged data and channel
 * clearing go through the dispatch router, settings are read from the configuration, the launcher
 * version from the launch options, and the command line's state from its editor. The shutdown is
 * handed to the function the shell was built with.
 */
#include "client/shell/main_window_command_shell.h"

#include <cstring>
#include <string>
#include <utility>

#include "client/config/launch_options.h"
#include "client/config/tconfig.h"
#include "client/dispatch/dispatch_router.h"
#include "client/input/command_line_editor.h"
#include "client/shell/command_line_part.h"

main_window_command_shell::main_window_command_shell(dispatch_router& router, const TConfig& config,
                                                     const krel_launch_options& launch,
                                                     command_line_part& command_line, std::function<void()> shut_down)
    : router_(router),
      config_(config),
      launch_(launch),
      command_line_(command_line),
      shut_down_(std::move(shut_down)) {}

// A null data pointer is sent on as an empty string, so the router always gets a text and a length
// that matches it. The third argument is not passed on.
void main_window_command_shell::process_tagged_data(const char* tag, const char* data, int) {
  const char* text = data ? data : "";
  router_.process_tagged_data(tag, text, static_cast<int>(std::strlen(text)));
}

::play_state main_window_command_shell::play_state() { return router_.window().play_state(); }

// The returned pointer points into the launch options' own string, so it stays valid only while
// that string is left unchanged.
const char* main_window_command_shell::launcher_version() { return launch_.launcher_version.c_str(); }

const char* main_window_command_shell::config_directory() { return config_.system().config_directory(); }

void main_window_command_shell::clear_channel_displays() { router_.events().publish(channels_cleared_event{}); }

// With no editor on the command line yet, the input counts as not hidden.
bool main_window_command_shell::input_is_hidden() {
  tavik_command_line_editor* editor = command_line_.editor();
  return editor && editor->is_hidden();
}

// Null comes back both when the command line has no editor and when the editor has no entry at
// that index, so callers must check before reading.
const char* main_window_command_shell::history_entry(int index) {
  tavik_command_line_editor* editor = command_line_.editor();
  const std::string* entry = editor ? editor->history_entry(index) : nullptr;
  return entry ? entry->c_str() : nullptr;
}

int main_window_command_shell::local_echo() { return config_.get_local_echo(); }

int main_window_command_shell::cmd_separator() { return config_.get_cmd_separator(); }
