// The main window's side of the command entry: what a typed command asks of the window (tagged
// items typed by the player, the shutdown, the command line's state, the settings read for every
// line). The main window owns one and hands it to the command entry.
#pragma once

#include <functional>

#include "client/commands/command_interfaces.h"

class TConfig;
class command_line_part;
class dispatch_router;
struct krel_launch_options;

class main_window_command_shell : public command_shell {
 public:
  // All but shut_down outlive the shell; shut_down starts the exit countdown.
  main_window_command_shell(dispatch_router& router, const TConfig& config, const krel_launch_options& launch,
                            command_line_part& command_line, std::function<void()> shut_down);

  void system_shutdown_handler() override { shut_down_(); }
  void process_tagged_data(const char* tag, const char* data, int from_user) override;
  ::play_state play_state() override;
  const char* launcher_version() override;
  const char* config_directory() override;
  void clear_channel_displays() override;
  bool input_is_hidden() override;
  const char* history_entry(int index) override;
  int local_echo() override;
  int cmd_separator() override;

 private:
  dispatch_router& router_;
  const TConfig& config_;
  const krel_launch_options& launch_;
  command_line_part& command_line_;
  std::function<void()> shut_down_;
};
