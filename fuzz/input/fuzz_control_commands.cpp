// Arbitrary lines through the command entry, connected and not: every path of the command table
// runs without crashing. Lines that would open log files named by the input are left out there.
// The same lines as a server's (a hint button, a popup) never reach a client command or a
// disconnected word, never change the debug level or file and never go out when they start with
// "//".
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/commands/control_commands.h"
#include "client/display/null_output_display.h"
#include "core/log.h"

namespace {

// Set while a server's line runs: anything but a plain send is a fault.
bool server_line = false;

void must_not_run() {
  if (server_line) std::abort();
}

class null_connection : public command_connection {
 public:
  bool connected = false;
  bool is_connected() override { return connected; }
  void send(const char* text) override {
    if (server_line && text[0] == '/' && text[1] == '/') std::abort();
  }
  void connect_rpc_server(int) override { must_not_run(); }
  void connect_text_server(int) override { must_not_run(); }
  void disconnect_with_message(const char*) override { must_not_run(); }
  void show_lag() override { must_not_run(); }
  void disconnect_by_user(const char*) override { must_not_run(); }
  void program_leaving() override { must_not_run(); }
};

class null_shell : public command_shell {
 public:
  void system_shutdown_handler() override { must_not_run(); }
  void process_tagged_data(const char*, const char*, int) override { must_not_run(); }
  ::play_state play_state() override { return ::play_state::playing; }
  const char* launcher_version() override { return "x"; }
  const char* config_directory() override { return nullptr; }
  void clear_channel_displays() override { must_not_run(); }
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
  int saved_level = debug_level;
  const char* open_log = logfile_name();
  std::string saved_log = open_log ? open_log : "";
  null_output_display output;
  null_connection connection;
  null_shell shell;
  control_commands commands(output, connection, shell);
  server_line = true;
  commands.process_server_defined_line(line.c_str(), 1);
  connection.connected = true;
  commands.process_server_defined_line(line.c_str(), 0);
  server_line = false;
  open_log = logfile_name();
  if (debug_level != saved_level || saved_log != (open_log ? open_log : "")) std::abort();
  if (names_a_log_file(line)) return 0;
  connection.connected = false;
  commands.process_command_line(line.c_str(), 1);
  connection.connected = true;
  commands.process_command_line(line.c_str(), 1);
  debug_level = saved_level;
  return 0;
}
