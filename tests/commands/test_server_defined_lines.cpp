// Every way the server's data becomes a command line, as one table: the line each path builds
// from the server's text, the entry it takes (as the widgets choose it), and what the command
// entry then does with it. A server's line is game input only: sent as text while connected,
// refused (and logged) when it starts with "//" or while disconnected. The client's own lines
// (typed, the disconnected hints) keep running the "//" commands and the disconnected words.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "client/widgets/hint_buttons/hint_buttons_model.h"
#include "client/widgets/popups/popup_model.h"
#include "core/log.h"
#include "tests/commands/recording_fakes.h"
#include "tests/support/log_capture.h"

namespace {

struct produced_line {
  std::string text;
  int echo = 0;
  bool server_defined = false;
};

// How each path turns the server's text into a line, without the window around it.
produced_line hint_button_command(const std::string& data) {
  hint_buttons_model model;
  model.setup_button("b3", ("Label\n" + data).c_str());
  const hint_button_entry& entry = model.buttons[2];
  return {entry.command, 1, entry.server_defined};
}

produced_line hint_button_label_only(const std::string& data) {
  hint_buttons_model model;
  model.setup_button("b7", data.c_str());
  const hint_button_entry& entry = model.buttons[6];
  return {entry.command, 1, entry.server_defined};
}

checked_popup_definition checked_popup(const std::string& name, const std::string& command) {
  popup_definition definition;
  definition.name = name.c_str();
  definition.display_name = "Title";
  definition.width = 30;
  definition.height = 8;
  definition.command = command.c_str();
  checked_popup_definition checked;
  EXPECT_TRUE(check_popup_definition(definition, checked)) << name << " / " << command;
  return checked;
}

// The popup button sends "tvkwindow open <name>" and then the open command, both quietly.
produced_line popup_open_command(const std::string& data) { return {checked_popup("Score", data).command, 0, true}; }

produced_line popup_window_line(const std::string& data) {
  return {"tvkwindow open " + checked_popup(data, "score").name, 0, true};
}

// The two hints the client shows while disconnected are its own buttons.
produced_line disconnected_hint(const std::string& data) {
  hint_buttons_model model;
  model.show_disconnected_hints();
  for (const hint_button_entry& entry : model.buttons)
    if (entry.command == data) return {entry.command, 1, entry.server_defined};
  ADD_FAILURE() << "no disconnected hint sends " << data;
  return {};
}

produced_line typed(const std::string& data) { return {data, 1, false}; }

struct path_case {
  const char* path;
  std::function<produced_line(const std::string&)> build;
  std::string data;  // "{victim}" stands for a file the line must never touch
  bool connected;
  std::vector<std::string> calls;  // the whole transcript; empty: nothing happened at all
  bool refused_in_log = false;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ServerDefinedLines, EveryPathSendsGameInputAndNeverRunsClientCommands) {
  // Local echo and separators are off: an echo shows only as the colour reset and the refresh
  // around it, so a refused line shows as no call at all.
  const std::vector<std::string> echoed = {"reset_colors", "reset_colors", "refresh"};
  auto after_echo = [&](std::vector<std::string> calls) {
    calls.insert(calls.begin(), echoed.begin(), echoed.end());
    return calls;
  };
  const std::vector<path_case> cases = {
      {"hint button", hint_button_command, "//debugfilename {victim}", true, {}, true},
      {"hint button", hint_button_command, "//debuglevel 3", true, {}, true},
      {"hint button", hint_button_command, "//quit", true, {}, true},
      {"hint button", hint_button_command, "//disconnect", true, {}, true},
      {"hint button", hint_button_command, "//nosuchcommand", true, {}, true},
      {"hint button", hint_button_command, "kill rat", true, after_echo({"send:kill rat"})},
      {"hint button", hint_button_command, "connect", false, {}, true},
      {"hint button", hint_button_command, "quit", false, {}, true},
      {"hint button", hint_button_command, "sconnect 3102", false, {}, true},
      {"hint button", hint_button_command, "//debugfilename {victim}", false, {}, true},
      {"hint button, label only", hint_button_label_only, "//clear", true, {}, true},
      {"hint button, label only", hint_button_label_only, "//exit", false, {}, true},
      {"popup open command", popup_open_command, "//debugfilename {victim}", true, {}, true},
      {"popup open command", popup_open_command, "//echo owned", true, {}, true},
      {"popup open command", popup_open_command, "score", true, {"send:score"}},
      {"popup open command", popup_open_command, "", true, {"send:"}},
      {"popup open command", popup_open_command, "quit", false, {}, true},
      {"popup open command", popup_open_command, "connect 4000", false, {}, true},
      // Only a line that opens with "//" could reach a client command; the rest is the server's text.
      {"popup open command", popup_open_command, " //debuglevel 3", true, {"send: //debuglevel 3"}},
      {"popup name", popup_window_line, "//quit", true, {"send:tvkwindow open //quit"}},
      {"popup name", popup_window_line, "Who", false, {}, true},
      // The client's own lines are unchanged.
      {"disconnected hint", disconnected_hint, "connect", false, after_echo({"connect_rpc:0"})},
      {"disconnected hint", disconnected_hint, "quit", false, after_echo({"leaving", "shutdown"})},
      {"typed line", typed, "//debuglevel 2", true,
       after_echo({"write:\n", "write:Debug level changed from 1 to 2.\n", "write:\n"})},
  };

  for (const path_case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " '" + c.data + "'" + (c.connected ? " connected" : " disconnected"));
    temp_dir dir;
    const std::string victim = dir.file("profile");
    { std::ofstream(victim) << "export PATH=/usr/bin\n"; }
    std::string data = c.data;
    if (size_t at = data.find("{victim}"); at != std::string::npos) data.replace(at, 8, victim);

    log_capture log;
    debug_level = 1;
    command_fixture f;
    f.connection.connected = c.connected;
    produced_line line = c.build(data);
    if (line.server_defined) {
      f.commands.process_server_defined_line(line.text.c_str(), line.echo);
    } else {
      f.commands.process_command_line(line.text.c_str(), line.echo);
    }

    EXPECT_EQ(f.log.calls, c.calls);
    EXPECT_EQ(read_file(victim), "export PATH=/usr/bin\n");
    ASSERT_NE(logfile_name(), nullptr);
    EXPECT_EQ(std::string(logfile_name()), log.path()) << "the debug log moved";
    if (std::string(c.path) != "typed line") {
      EXPECT_EQ(debug_level, 1);
    }
    const bool logged = log.text().find("refused") != std::string::npos;
    EXPECT_EQ(logged, c.refused_in_log) << log.text();
    if (c.refused_in_log) {
      EXPECT_NE(log.text().find(line.text), std::string::npos) << "the log names the line";
    }
  }
}

// At debug level 0 nothing is written for a refused line (the log stays quiet by default).
TEST(ServerDefinedLines, RefusalsAreLoggedFromDebugLevelOne) {
  log_capture log;
  debug_level = 0;
  command_fixture f;
  f.connection.connected = true;
  f.commands.process_server_defined_line("//quit", 1);
  EXPECT_TRUE(f.log.calls.empty());
  EXPECT_EQ(log.text(), "");
}

}  // namespace
