// What the command entry needs from the rest of the client besides the main output window (an
// output_display): the connection and the shell around them. The main window's parts implement
// them over the real objects; tests implement them with recording fakes.
#pragma once

#include <string>
#include <vector>

#include "client/dispatch/play_state.h"

class command_connection {
 public:
  virtual ~command_connection() = default;
  virtual bool is_connected() = 0;
  virtual void send(const char* text) = 0;
  // A port of 0 or less means the default port of that kind.
  virtual void connect_rpc_server(int port) = 0;
  virtual void connect_text_server(int port) = 0;
  virtual void disconnect_with_message(const char* message) = 0;
  virtual void show_lag() = 0;
  // The player asked to disconnect ("//disconnect"): unlike a close the connection reports, it
  // also stops any automatic reconnect.
  virtual void disconnect_by_user(const char* message) { disconnect_with_message(message); }
  // The program is about to exit: no reconnect may start any more.
  virtual void program_leaving() {}
};

class command_shell {
 public:
  virtual ~command_shell() = default;
  virtual void system_shutdown_handler() = 0;
  virtual void process_tagged_data(const char* tag, const char* data, int from_user) = 0;
  virtual ::play_state play_state() = 0;
  virtual const char* launcher_version() = 0;  // empty when started without a launcher
  virtual const char* config_directory() = 0;  // may be null before set-up
  virtual void clear_channel_displays() = 0;
  // The command line: hidden (password) mode, and an entry of its current history list (null
  // when the entry does not exist).
  virtual bool input_is_hidden() = 0;
  virtual const char* history_entry(int index) = 0;
  // Character configuration settings read for every line.
  virtual int local_echo() = 0;
  virtual int cmd_separator() = 0;
};

// The player's scripts as the command entry reaches them: aliases for typed lines and the
// "//reload", "//scripts" and "//lua" commands.
class command_scripts {
 public:
  virtual ~command_scripts() = default;
  // The commands a typed line becomes once its aliases are expanded (the line itself when none
  // matches; none at all when an alias only ran code or the expansion was stopped).
  virtual std::vector<std::string> expand_typed_line(const char* text) = 0;
  virtual void reload() = 0;
  virtual void show_status() = 0;
  virtual void run_lua(const char* code) = 0;
};
