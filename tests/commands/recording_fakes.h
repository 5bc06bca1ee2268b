// Recording fakes of the command entry's interfaces: every call becomes one line of a transcript,
// and the written text is also kept on its own so exact outputs can be compared.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "client/commands/command_interfaces.h"
#include "client/commands/control_commands.h"
#include "client/display/null_output_display.h"

// One log shared by all three fakes, so the order of output, connection and shell calls appears
// interleaved exactly as the command entry made them.
struct recorded_calls {
  std::vector<std::string> calls;
  // Puts a newline after each call; the tests search this text for marker substrings and print it
  // when a case fails.
  std::string transcript() const {
    std::string all;
    for (const auto& c : calls) all += c + "\n";
    return all;
  }
  // Matches one whole entry exactly, unlike a search of the transcript, which also matches part of
  // an entry.
  bool contains(const std::string& call) const {
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
};

// Records each overridden call; any output call not overridden here falls through to
// null_output_display.
class fake_output : public null_output_display {
 public:
  explicit fake_output(recorded_calls& log) : log_(log) {}
  // Holds only the written text, with no colour calls, so an exact printed block can be compared
  // apart from its colours.
  std::string text;
  void write_text(const char* t) override {
    text += t;
    log_.calls.push_back("write:" + std::string(t));
  }
  void set_ansi_codes(int bright, int color) override {
    log_.calls.push_back("ansi:" + std::to_string(bright) + "," + std::to_string(color));
  }
  void reset_colors() override { log_.calls.push_back("reset_colors"); }
  void refresh_display() override { log_.calls.push_back("refresh"); }
  void follow_view() override { log_.calls.push_back("follow_view"); }
  void clear_all() override { log_.calls.push_back("clear_all"); }
  void debug_fill() override { log_.calls.push_back("debug_fill"); }
  void suspend_updates() override { log_.calls.push_back("suspend_updates"); }
  void resume_updates() override { log_.calls.push_back("resume_updates"); }
  void set_linewrap(int on) override { log_.calls.push_back("set_linewrap:" + std::to_string(on)); }
  void parse_colorflash(const char* a) override { log_.calls.push_back("colorflash:" + std::string(a)); }
  // Game text and its window state: the command entry never uses them.
  void write_ansi_text(const char* bytes, int length) override {
    // Copies by length, since the bytes are bounded by length rather than by a terminating zero.
    log_.calls.push_back("ansi_text:" + std::string(bytes, static_cast<size_t>(length)));
  }
  void scroll_to_end() override { log_.calls.push_back("scroll_to_end"); }
  void flash_border() override { log_.calls.push_back("flash_border"); }

 private:
  // Held by reference, so the log must outlive the fake; command_fixture declares the log first
  // for this reason.
  recorded_calls& log_;
};

class fake_connection : public command_connection {
 public:
  explicit fake_connection(recorded_calls& log) : log_(log) {}
  // Read by is_connected; nothing in the fakes changes it, so each test sets it to choose the
  // connected or disconnected path.
  bool connected = false;
  bool is_connected() override { return connected; }
  void send(const char* t) override { log_.calls.push_back("send:" + std::string(t)); }
  void connect_rpc_server(int port) override {
    log_.calls.push_back("connect_rpc:" + std::to_string(port));
  }
  void connect_text_server(int port) override {
    log_.calls.push_back("connect_text:" + std::to_string(port));
  }
  void disconnect_with_message(const char* m) override {
    log_.calls.push_back("disconnect:" + std::string(m));
  }
  void show_lag() override { log_.calls.push_back("show_lag"); }
  void disconnect_by_user(const char* m) override { log_.calls.push_back("disconnect_by_user:" + std::string(m)); }
  void program_leaving() override { log_.calls.push_back("leaving"); }

 private:
  recorded_calls& log_;
};

class fake_shell : public command_shell {
 public:
  explicit fake_shell(recorded_calls& log) : log_(log) {}
  ::play_state state = ::play_state::disconnected;
  bool hidden = false;
  int echo_setting = 1;
  int separator_setting = 1;
  std::string launcher;
  std::string directory = "/home/player/.config/Brindlemark";
  std::map<int, std::string> history;

  void system_shutdown_handler() override { log_.calls.push_back("shutdown"); }
  void process_tagged_data(const char* tag, const char* data, int from_user) override {
    log_.calls.push_back("tagged:" + std::string(tag) + "|" + data + "|" + std::to_string(from_user));
  }
  ::play_state play_state() override { return state; }
  const char* launcher_version() override { return launcher.c_str(); }
  const char* config_directory() override { return directory.c_str(); }
  void clear_channel_displays() override { log_.calls.push_back("clear_channels"); }
  bool input_is_hidden() override { return hidden; }
  // Returns nullptr for an index with no entry; otherwise a pointer into the map's string that
  // stays valid only while that entry is unchanged.
  const char* history_entry(int index) override {
    auto it = history.find(index);
    return it == history.end() ? nullptr : it->second.c_str();
  }
  int local_echo() override { return echo_setting; }
  int cmd_separator() override { return separator_setting; }

 private:
  recorded_calls& log_;
};

// The three fakes and a command entry over them; echo and separator off unless a test sets them.
struct command_fixture {
  // Members are built in declaration order, and each later one takes references to earlier ones,
  // so the log comes first and the command entry last.
  recorded_calls log;
  fake_output output{log};
  fake_connection connection{log};
  fake_shell shell{log};
  control_commands commands{output, connection, shell};

  // Overrides the shell's defaults of 1, so a test sees echo and separator output only when it
  // turns them on.
  command_fixture() {
    shell.echo_setting = 0;
    shell.separator_setting = 0;
  }
  // The second argument is the per-line echo flag; at 0 no echo is printed whatever the shell's
  // settings say.
  void run(const char* line, int echo = 0) { commands.process_command_line(line, echo); }
  // Resets only the log and the written text; fake state such as connected, play state and history
  // carries over into the next run.
  void clear() {
    log.calls.clear();
    output.text.clear();
  }
};
