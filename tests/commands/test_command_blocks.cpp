// Exact texts: the local echo in its setting combinations, and the blocks the commands print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/commands/recording_fakes.h"

namespace {

// The separator line: after a newline, 73 hyphens written in colour 1,55.
const std::string dashes(73, '-');
const std::string rule = "\n=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

// The fixture is not connected, so "look" is dropped and only the echo and separator calls appear.
// Echo writes ">" and "<" in colour 1,51 around the line; the separator adds an extra newline and
// the dashes only for a non-empty line, and every case starts with reset_colors and ends with
// reset_colors and refresh.
TEST(LocalEcho, SettingCombinations) {
  const struct {
    int echo, separator;
    const char* line;
    std::vector<std::string> calls;
  } cases[] = {
      {1, 0, "look",
       {"reset_colors", "write:\n", "ansi:1,51", "write:>", "reset_colors", "write:look",
        "ansi:1,51", "write:<", "reset_colors", "refresh"}},
      {1, 1, "look",
       {"reset_colors", "write:\n", "write:\n", "ansi:1,51", "write:>", "reset_colors",
        "write:look", "ansi:1,51", "write:<", "ansi:1,55", "write:\n" + dashes, "reset_colors",
        "refresh"}},
      {1, 1, "",
       {"reset_colors", "write:\n", "ansi:1,51", "write:>", "reset_colors", "write:", "ansi:1,51",
        "write:<", "reset_colors", "refresh"}},
      {0, 1, "", {"reset_colors", "reset_colors", "refresh"}},
      {0, 1, "look", {"reset_colors", "ansi:1,55", "write:\n" + dashes, "reset_colors", "refresh"}},
      {0, 0, "look", {"reset_colors", "reset_colors", "refresh"}},
  };
  for (const auto& c : cases) {
    command_fixture f;
    f.shell.echo_setting = c.echo;
    f.shell.separator_setting = c.separator;
    f.run(c.line, 1);
    EXPECT_EQ(f.log.calls, c.calls) << "echo " << c.echo << " separator " << c.separator << " '"
                                    << c.line << "'";
  }
}

// The written text shows the echo without its colour calls, and the send comes last, after the
// echo; once the echo setting is off, the listener hears nothing either.
TEST(LocalEcho, EchoIsSentBeforeTheLineAndToldToTheListener) {
  command_fixture f;
  std::vector<std::string> echoed;
  f.commands.set_echo_listener([&](const char* text) { echoed.push_back(text); });
  f.connection.connected = true;
  f.shell.echo_setting = 1;
  f.run("say hi", 1);
  EXPECT_EQ(f.output.text, "\n>say hi<");
  EXPECT_EQ(f.log.calls.back(), "send:say hi");
  f.shell.echo_setting = 0;  // the main output shows no echo, so none is told
  f.run("smile", 1);
  EXPECT_EQ(echoed, std::vector<std::string>{"say hi"});
}

// A line run with echo 0 and a line typed while input is hidden both go to the server with no echo
// and no separator, even with both settings on.
TEST(LocalEcho, GeneratedAndHiddenLinesAreNotEchoed) {
  command_fixture f;
  bool echoed = false;
  f.commands.set_echo_listener([&](const char*) { echoed = true; });
  f.connection.connected = true;
  f.shell.echo_setting = 1;
  f.shell.separator_setting = 1;
  f.run("tvkstatus 1 2", 0);
  f.shell.hidden = true;
  f.run("secret password", 1);
  EXPECT_EQ(f.output.text, "");
  EXPECT_EQ(f.log.calls, (std::vector<std::string>{"send:tvkstatus 1 2", "send:secret password"}));
  EXPECT_FALSE(echoed) << "a password never reaches the listener";
}

TEST(CommandBlocks, HelpScreen) {
  command_fixture f;
  // "//c" is enough to reach the command list.
  f.run("//c");
  const std::string expected =
      "\n"
      "\nTavik Control Commands -------------------------------"
      "\n//commands               - this help screen"
      "\n//help                   - show keyboard shortcuts"
      "\n//version                - show client/server versions"
      "\n//break                  - send TTY *break*"
      "\n//history                - show recent client history"
      "\n//lag                    - check recent connection lag"
      "\n//linewrap               - toggle main window linewrap"
      "\n//suspend                - toggle main window suspend/resume"
      "\n//debug                  - display/change debug level"
      "\n//debugfile              - change name of debug file"
      "\n//cclear                 - quick clear of channel windows"
      "\n//clear                  - quick clear of all backscroll"
      "\n//quit                   - quick program exit"
      "\n//disconnect             - quick disconnect"
      "\n//reload                 - run the scripts folder again"
      "\n//scripts                - list scripts, aliases, triggers, errors"
      "\n//lua <code>             - run one line of Lua"
      "\n"
      "\nCommands Used While Disconnected -----------------------"
      "\nconnect <port>           - connect on a specified port"
      "\nquit                     - quick program exit"
      "\n";
  EXPECT_EQ(f.output.text, expected);
  EXPECT_EQ(f.log.calls.front(), "reset_colors");
  EXPECT_EQ(f.log.calls.back(), "refresh");
}

TEST(CommandBlocks, KeyboardHelpListsFunctionKeysOnlyWhilePlaying) {
  const std::string fkeys = "\nF1-F12            - trigger aliases 'f01' through 'f12'";
  command_fixture f;
  f.run("//help");
  EXPECT_EQ(f.output.text.find(fkeys), std::string::npos);
  // Unlike the other blocks, keyboard help starts with follow_view rather than reset_colors.
  EXPECT_EQ(f.log.calls[0], "follow_view");
  const std::string head = "\n\n" + rule +
                           "\nKeyboard controls you can use with this client:\n"
                           "\nPgUp/PgDn         - lock and scroll the screen (any other key to unlock)";
  EXPECT_EQ(f.output.text.substr(0, head.size()), head);
  const std::string tail = "\nControl-Shift 1-9 - quick enable/disable of various features"
                           "\nUp/Down           - look through previous commands" +
                           rule + "\n";
  ASSERT_GE(f.output.text.size(), tail.size());
  EXPECT_EQ(f.output.text.substr(f.output.text.size() - tail.size()), tail);
  EXPECT_NE(f.output.text.find("\nControl \\         - (abort) erase current line"),
            std::string::npos);

  f.clear();
  // Playing alone adds the function-key line between "various features" and "Up/Down"; the fixture
  // is still not connected here.
  f.shell.state = play_state::playing;
  f.run("//h");
  EXPECT_NE(f.output.text.find("various features" + fkeys + "\nUp/Down"), std::string::npos);
}

TEST(CommandBlocks, VersionAsksTheServerOnlyWhilePlaying) {
  command_fixture f;
  f.shell.launcher = "2.7";
  f.run("//version");
  // Disconnected, the version block ends with a notice instead of asking the server, and the whole
  // command refreshes once.
  const std::string expected = "\n\n" + rule +
                               "\nBrindlemark Client Version: 1.100-w32-rc5"
                               "\nLauncher Version:          2.7"
                               "\nClient config directory:   /home/player/.config/Brindlemark"
                               "\n" +
                               rule + "\n\nUnable to retrieve server version.";
  EXPECT_EQ(f.output.text, expected);
  EXPECT_EQ(f.log.calls.back(), "refresh");
  EXPECT_EQ(std::count(f.log.calls.begin(), f.log.calls.end(), "refresh"), 1);

  f.clear();
  // An empty launcher version drops its line, and a connected, playing client sends "version
  // -server" instead of printing the notice.
  f.shell.launcher.clear();
  f.connection.connected = true;
  f.shell.state = play_state::playing;
  f.run("//ver");
  EXPECT_EQ(f.output.text.find("Launcher"), std::string::npos);
  EXPECT_EQ(f.output.text.find("Unable to retrieve"), std::string::npos);
  EXPECT_TRUE(f.log.contains("send:version -server"));

  f.clear();
  // Creating a character counts as not playing, so nothing is sent even though the connection is
  // up.
  f.shell.state = play_state::creating_character;  // connected but not playing yet
  f.run("//ver");
  EXPECT_FALSE(f.log.contains("send:version -server"));
  EXPECT_NE(f.output.text.find("Unable to retrieve server version."), std::string::npos);
}

TEST(CommandBlocks, HistoryListsAtMostNineteenOldestFirst) {
  command_fixture f;
  // Indices 2 to 30 are filled; the block lists index 20 down to 2 and numbers each n - 1 with
  // %2d, so n = 20 prints "\n19 - cmd20" and n = 2 prints "\n 1 - cmd2".
  for (int n = 2; n <= 30; ++n) f.shell.history[n] = "cmd" + std::to_string(n);
  f.run("//history");
  std::string expected = "\n\nRecent Command History:";
  for (int n = 20; n >= 2; --n) {
    char number[16];
    std::snprintf(number, sizeof number, "\n%2d - ", n - 1);
    expected += number + ("cmd" + std::to_string(n));
  }
  expected += "\n";
  EXPECT_EQ(f.output.text, expected);
  // Unlike most blocks, the history listing ends without a refresh.
  EXPECT_FALSE(f.log.contains("refresh"));

  command_fixture few;
  few.shell.history = {{2, "look"}, {3, "north"}};
  few.run("//hi");
  // With two entries the %2d width pads single digits, giving " 2 - north" before " 1 - look".
  EXPECT_EQ(few.output.text, "\n\nRecent Command History:\n 2 - north\n 1 - look\n");
}

TEST(CommandBlocks, ColorflashWithoutArgumentShowsSyntax) {
  command_fixture f;
  f.run("//colorflash");
  EXPECT_EQ(f.output.text,
            "\n\nSyntax\n//colorflash <startcolor> <endcolor> <duration> [<color> <duration>] ..."
            "\n\nFor example:\n//colorflash ff0000 ffff00 40 00ff00 40 00ffff 40 0000ff 40 000000 40"
            "\n");
  EXPECT_EQ(f.log.calls.back(), "refresh");
}

}  // namespace
