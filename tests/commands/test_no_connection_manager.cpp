// The stand-in connection: never connected, and a connect shows the refused-connection lines and
// the disconnected block instead of pretending to work.
#include <gtest/gtest.h>

#include "client/commands/no_connection_manager.h"
#include "tests/commands/recording_fakes.h"

namespace {

// Every expected failed-connect text ends with these lines.
const char* const disconnected_tail =
    "\n\nConnection to server closed.\n\n\nTo log in again, type 'connect' or use the File / "
    "Connect menu option.\n\n";

TEST(NoConnectionManager, ConnectShowsTheFailurePath) {
  recorded_calls log;
  fake_output output(log);
  fake_shell shell(log);
  no_connection_manager connection(output);
  control_commands commands(output, connection, shell);
  // With both settings at 0, output.text holds only the connect lines compared below.
  shell.echo_setting = 0;
  shell.separator_setting = 0;
  // "connect" and "sconnect 0" take the same failure path and give the same text.
  for (const char* line : {"connect", "sconnect 0"}) {
    // Reset for each line, so each expectation sees only that line's text and calls.
    output.text.clear();
    log.calls.clear();
    commands.process_command_line(line, 0);
    EXPECT_EQ(output.text, std::string("\n\nConnecting to server...\nUnable to connect to remote "
                                       "server.\nPlease check your network connection.\n") +
                               disconnected_tail)
        << line;
    // Each connect attempt first records follow_view and finishes with refresh.
    EXPECT_EQ(log.calls.front(), "follow_view");
    EXPECT_EQ(log.calls.back(), "refresh");
  }
}

TEST(NoConnectionManager, DisconnectLagAndTypedLines) {
  recorded_calls log;
  fake_output output(log);
  fake_shell shell(log);
  no_connection_manager connection(output);
  control_commands commands(output, connection, shell);
  // find rather than EQ: only the start of the disconnect text is pinned down.
  commands.process_command_line("//disconnect", 0);
  EXPECT_NE(output.text.find("\n\nDisconnecting.\n\nTo log in again, type 'connect'"),
            std::string::npos);
  output.text.clear();
  commands.process_command_line("//lag", 0);
  EXPECT_EQ(output.text, "\nSorry, you're not connected to any server.\n");
  output.text.clear();
  commands.process_command_line("say hello", 0);  // dropped: nothing shown, nothing sent
  EXPECT_EQ(output.text, "");
}

}  // namespace
