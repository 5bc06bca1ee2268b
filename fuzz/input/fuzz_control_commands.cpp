// Arbitrary lines through the command entry, connected and not: every path of the command table
// runs without crashing. Lines that would open log files named by the input are left out.
#include <cstdint>
#include <string>

#include "client/commands/control_commands.h"
#include "core/log.h"

namespace {

class null_output : public output_display {
 public:
  void write_ansi_text(const char*, int) override {}
  void write_text(const char*) override {}
  void set_ansi_codes(int, int) override {}
  void reset_colors() override {}
  void refresh_display() override {}
  void follow_view() override {}
  void clear_all() override {}
  void debug_fill() override {}
  void suspend_updates() override {}
  void resume_updates() override {}
  void set_linewrap(int) override {}
  void parse_colorflash(const char*) override {}
  void scroll_to_end() override {}
  int top_line() override { return 0; }
  void set_top_line(int) override {}
  void flash_border() override {}
  bool is_dirty() override { return false; }
  void clear_dirty() override {}
};

class null_connection : public command_connection {
 public:
  bool connected = false;
  bool is_connected() override { return connected; }
  void send(const char*) override {}
  void connect_rpc_server(int) override {}
  void connect_text_server(int) override {}
  void disconnect_with_message(const char*) override {}
  void show_lag() override {}
};

class null_shell : public command_shell {
 public:
  void system_shutdown_handler() override {}
  void process_tagged_data(const char*, const char*, int) override {}
  ::play_state play_state() override { return ::play_state::playing; }
  const char* launcher_version() override { return "x"; }
  const char* config_directory() override { return nullptr; }
  void clear_channel_displays() override {}
  bool input_is_hidden() override { return false; }
  const char* history_entry(int index) override { return index == 2 ? "look" : nullptr; }
  int local_echo() override { return 1; }
  int cmd_separator() override { return 1; }
};

bool names_a_log_file(const std::string& line) {
  std::string head = line.substr(0, 8);
  for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return head == "//debugf";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  line = line.c_str();  // a command line ends at its first NUL
  if (names_a_log_file(line)) return 0;
  int saved_level = debug_level;
  null_output output;
  null_connection connection;
  null_shell shell;
  control_commands commands(output, connection, shell);
  commands.process_command_line(line.c_str(), 1);
  connection.connected = true;
  commands.process_command_line(line.c_str(), 1);
  debug_level = saved_level;
  return 0;
}
