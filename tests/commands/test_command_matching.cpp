// Which command a line reaches: the order of the table and the minimum abbreviations decide it,
// and a line that is no command goes to the server while connected or is dropped while not.
#include <gtest/gtest.h>

#include "core/log.h"
#include "tests/commands/recording_fakes.h"

namespace {

struct matching_case {
  const char* line;
  // Searched for as a substring of the whole transcript, so it may be a call entry or part of the
  // written text.
  const char* marker;  // a call or text that only the expected command produces
};

// Restores the process-wide debug_level on scope exit, because the debug cases change a value that
// later tests read.
class level_guard {
 public:
  level_guard() : saved_(debug_level) {}
  ~level_guard() { debug_level = saved_; }

 private:
  int saved_;
};

TEST(CommandMatching, ConnectedLinesReachTheExpectedCommand) {
  // Each row pins which command a prefix reaches: "//c" and "//co" give the command list while
  // "//cl" gives clear and "//cc" or "//ch" the channel clear; "//l" is linewrap but "//la" is
  // lag; "//h" is keyboard help but "//hi" is history.
  const matching_case cases[] = {
      {"//commands", "Tavik Control Commands"},
      {"//COMMANDS", "Tavik Control Commands"},
      {"//c", "Tavik Control Commands"},
      {"//co", "Tavik Control Commands"},
      {"//cl", "clear_all"},
      {"//clear", "clear_all"},
      {"//cc", "clear_channels"},
      {"//ch", "clear_channels"},
      {"//cclear", "clear_channels"},
      {"//chanclear", "clear_channels"},
      {"//s", "suspend_updates"},
      {"//r", "suspend_updates"},
      {"//resume", "suspend_updates"},
      {"//l", "set_linewrap:0"},
      {"//la", "show_lag"},
      {"//p", "show_lag"},
      {"//ping", "show_lag"},
      {"//h", "Keyboard controls"},
      {"//hi", "Recent Command History"},
      {"//v", "Brindlemark Client Version"},
      {"//b", "send:\x03"},
      {"//quit", "shutdown"},
      {"//Exit", "shutdown"},
      // A disconnect the player asks for, which also stops an automatic reconnect.
      {"//disc", "disconnect_by_user:Disconnecting."},
      {"//e", "write:\n"},
      {"//deb", "To change the debug level"},
      {"//debug", "To change the debug level"},
      {"//debugl 1", "Debug level changed from"},
      {"//debugf", "You must give a filename"},
      {"//debugfile", "You must give a filename"},
      {"//debugfilename", "You must give a filename"},
      {"//debugfi", "You must give a filename"},
      {"//debugfill", "debug_fill"},
      {"//icons", "tagged:icons||1"},
      {"//soundtest", "tagged:sound||1"},
      {"//colorflash", "//colorflash <startcolor>"},
      // Too short, not exact, or no command at all: the server gets the line unchanged.
      {"//", "send://"},
      {"//q", "send://q"},
      {"//qui", "send://qui"},
      {"//ex", "send://ex"},
      {"//di", "send://di"},
      {"//d", "send://d"},
      {"//debugfil", "You must give a filename"},
      {"//debugfills", "send://debugfills"},
      {"//icon", "send://icon"},
      {"//sound", "send://sound"},
      {"//colorflashes", "send://colorflashes"},
      {"//nothing", "send://nothing"},
      {" //c", "send: //c"},
      {"quit", "send:quit"},
      {"connect", "send:connect"},
      {"say hello", "send:say hello"},
      {"", "send:"},
  };
  // Needed because the "//debugl 1" row sets debug_level.
  level_guard levels;
  for (const auto& c : cases) {
    command_fixture f;
    f.connection.connected = true;
    f.run(c.line);
    EXPECT_NE(f.log.transcript().find(c.marker), std::string::npos)
        << "line '" << c.line << "' expected '" << c.marker << "', got:\n"
        << f.log.transcript();
  }
}

TEST(CommandMatching, DisconnectedWords) {
  // While disconnected, a port is read from leading digits ("12abc" gives 12, "abc" gives 0,
  // "+4100" gives 4100); a negative text port prints the port notice, and a missing or non-numeric
  // one prints the syntax.
  const matching_case cases[] = {
      {"connect", "connect_rpc:0"},
      {"con", "connect_rpc:0"},
      {"connect 4000", "connect_rpc:4000"},
      {"login 4000", "connect_rpc:4000"},
      {"login", "connect_rpc:0"},
      {"restart", "connect_rpc:0"},
      {"start", "connect_rpc:0"},
      {"rpcconnect 77", "connect_rpc:77"},
      {"connect abc", "connect_rpc:0"},
      {"connect 12abc", "connect_rpc:12"},
      {"sconnect 0", "connect_text:0"},
      {"sconnect 4100", "connect_text:4100"},
      {"ssl +4100", "connect_text:4100"},
      {"sco 1", "connect_text:1"},
      {"sconnect -5", "\nThe Brindlemark text port is 3102."},
      {"sconnect abc", "\nsconnect <port>"},
      {"sconnect", "\nSyntax:"},
      {"sconnect -", "\nSyntax:"},
      {"ex", "shutdown"},
      {"exit", "shutdown"},
      {"qui", "shutdown"},
      {"QUIT", "shutdown"},
      {"//quit", "shutdown"},
  };
  for (const auto& c : cases) {
    command_fixture f;
    f.run(c.line);
    EXPECT_NE(f.log.transcript().find(c.marker), std::string::npos)
        << "line '" << c.line << "' expected '" << c.marker << "', got:\n"
        << f.log.transcript();
  }
}

TEST(CommandMatching, DisconnectedLinesThatAreNoWordAreDroppedSilently) {
  // These make no call at all, not even a refresh; leading spaces are enough to keep "  connect"
  // from matching.
  for (const char* line : {"qu", "e", "co", "ss", "say hello", "//q", "//", "", "  connect"}) {
    command_fixture f;
    f.run(line);
    EXPECT_TRUE(f.log.calls.empty()) << "line '" << line << "' gave:\n" << f.log.transcript();
  }
}

// While playing, a bare "quit" is game text for the server; "//quit" exits, calling
// program_leaving before shutdown and then refreshing, while a disconnected "quit" exits without
// the refresh.
TEST(CommandMatching, QuitWhilePlayingGoesToTheServerButSlashQuitExits) {
  command_fixture f;
  f.connection.connected = true;
  f.shell.state = play_state::playing;
  f.run("quit");
  EXPECT_EQ(f.log.calls, std::vector<std::string>{"send:quit"});
  f.clear();
  f.run("//quit");
  // The connection hears first that the program leaves, so a drop during the exit starts nothing.
  EXPECT_EQ(f.log.calls, (std::vector<std::string>{"leaving", "shutdown", "refresh"}));
  f.clear();
  f.connection.connected = false;
  f.run("quit");
  EXPECT_EQ(f.log.calls, (std::vector<std::string>{"leaving", "shutdown"}));
}

TEST(CommandMatching, SconnectSyntaxIsExactAndStartsNoConnection) {
  command_fixture f;
  // A negative port prints the syntax with the text-port notice, framed by reset_colors and
  // refresh, and starts no connection.
  f.run("sconnect -5");
  EXPECT_EQ(f.output.text, "\n\nSyntax:\nsconnect <port>\n\nThe Brindlemark text port is 3102.\n");
  EXPECT_EQ(f.log.calls.front(), "reset_colors");
  EXPECT_EQ(f.log.calls.back(), "refresh");
  EXPECT_FALSE(f.log.transcript().find("connect_text") != std::string::npos);
}

TEST(CommandMatching, SuspendAndResumeBothToggle) {
  command_fixture f;
  // Both words toggle, so the first "//resume" actually suspends updates.
  f.run("//resume");
  EXPECT_EQ(f.output.text, "\n\nUpdates suspended.\n");
  EXPECT_TRUE(f.log.contains("suspend_updates"));
  f.clear();
  f.run("//resume");
  EXPECT_EQ(f.output.text, "\n\nUpdates resumed.\n");
  EXPECT_TRUE(f.log.contains("resume_updates"));
  f.clear();
  f.run("//suspend");
  EXPECT_TRUE(f.log.contains("suspend_updates"));
}

TEST(CommandMatching, LinewrapToggles) {
  command_fixture f;
  // Line wrap starts enabled, so the first toggle disables it; set_linewrap is called before any
  // text is written.
  f.run("//linewrap");
  EXPECT_EQ(f.output.text, "\n\nLine wrap disabled.\n");
  EXPECT_EQ(f.log.calls.front(), "set_linewrap:0");
  f.clear();
  f.run("//l");
  EXPECT_EQ(f.output.text, "\n\nLine wrap enabled.\n");
  EXPECT_EQ(f.log.calls.front(), "set_linewrap:1");
}

TEST(CommandMatching, EchoWritesItsArgumentOrAnEmptyLine) {
  command_fixture f;
  f.run("//echo");
  EXPECT_EQ(f.log.calls, (std::vector<std::string>{"write:\n", "refresh"}));
  f.clear();
  // The spaces after the command are skipped, while trailing spaces in the argument are kept.
  f.run("//echo   hi there ");
  EXPECT_EQ(f.output.text, "\nhi there ");
}

TEST(CommandMatching, BreakSendsEtxAndFollowsWithoutRefresh) {
  command_fixture f;
  f.connection.connected = true;
  f.run("//break");
  // The break sends ETX (byte 0x03) and follows the view, with neither a reset_colors nor a
  // refresh.
  EXPECT_EQ(f.log.calls, (std::vector<std::string>{"send:\x03", "follow_view"}));
}

TEST(CommandMatching, TaggedDataAndColorflashPassTheirArguments) {
  command_fixture f;
  f.run("//icons 1 2 3");
  f.run("//soundtest bell");
  f.run("//colorflash ff0000 ffff00 40");
  // Arguments pass through unchanged, and the tagged data is marked as coming from the user with
  // 1.
  EXPECT_TRUE(f.log.contains("tagged:icons|1 2 3|1"));
  EXPECT_TRUE(f.log.contains("tagged:sound|bell|1"));
  EXPECT_TRUE(f.log.contains("colorflash:ff0000 ffff00 40"));
}

TEST(CommandMatching, DebugLevelReportsTheChange) {
  level_guard levels;
  const struct {
    const char* line;
    int level;
    const char* text;
  } cases[] = {
      {"//debuglevel 3", 3, "\nDebug level changed from 1 to 3.\n\n"},
      {"//debug x", 0, "\nDebug level changed from 1 to 0.\n\n"},
      {"//deb -2", -2, "\nDebug level changed from 1 to -2.\n\n"},
      {"//debuglevel 2junk", 2, "\nDebug level changed from 1 to 2.\n\n"},
  };
  for (const auto& c : cases) {
    // Reset before each case so that each expected text can start from level 1.
    debug_level = 1;
    command_fixture f;
    f.run(c.line);
    EXPECT_EQ(debug_level, c.level) << c.line;
    EXPECT_EQ(f.output.text, c.text) << c.line;
    EXPECT_FALSE(f.log.contains("refresh")) << c.line;
  }
}

}  // namespace
