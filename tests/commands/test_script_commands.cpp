// The command entry with the player's scripts: typed lines go through the aliases and each
// resulting command is run as typed; "//" commands and hidden (password) lines never reach them;
// "//reload", "//scripts" and "//lua" reach the scripts, or say that none run.
#include <gtest/gtest.h>

#include "tests/commands/recording_fakes.h"

namespace {

// Records every call in the shared log with a prefix ("expand:", "reload", "status", "lua:"). It
// expands a line through aliases: a known line yields its mapped commands, possibly none, and any
// other line yields itself unchanged.
class fake_scripts : public command_scripts {
 public:
  explicit fake_scripts(recorded_calls& log) : log_(log) {}
  std::map<std::string, std::vector<std::string>> aliases;
  std::vector<std::string> expand_typed_line(const char* text) override {
    log_.calls.push_back("expand:" + std::string(text));
    auto it = aliases.find(text);
    // Example: "gs hi" maps to {"gossip hi", "//echo sent"}, "quiet" maps to {}, so nothing is
    // sent, and "look" comes back as {"look"}.
    return it == aliases.end() ? std::vector<std::string>{text} : it->second;
  }
  void reload() override { log_.calls.push_back("reload"); }
  void show_status() override { log_.calls.push_back("status"); }
  void run_lua(const char* code) override { log_.calls.push_back("lua:" + std::string(code)); }

 private:
  recorded_calls& log_;
};

// Marks the connection as connected so that lines are sent, and hands commands a pointer to the
// member scripts, which lives as long as the fixture.
struct script_fixture : command_fixture {
  // log is the base fixture's recorded_calls, built before this member.
  fake_scripts scripts{log};
  script_fixture() {
    connection.connected = true;
    commands.set_scripts(&scripts);
  }
};

TEST(ScriptCommands, TypedLinesExpandAndEachCommandIsEchoedAndSent) {
  script_fixture f;
  f.shell.echo_setting = 1;
  f.scripts.aliases["gs hi"] = {"gossip hi", "//echo sent"};
  f.scripts.aliases["quiet"] = {};
  f.run("gs hi", 1);
  f.run("quiet", 1);
  f.run("look", 1);
  std::vector<std::string> sends;
  // Only expand and send entries are kept, so the order check ignores echo and refresh calls.
  for (const auto& c : f.log.calls)
    if (c.rfind("send:", 0) == 0 || c.rfind("expand:", 0) == 0) sends.push_back(c);
  EXPECT_EQ(sends, (std::vector<std::string>{"expand:gs hi", "send:gossip hi", "expand:quiet", "expand:look",
                                             "send:look"}));
  // Each command is echoed as it is sent, and the "//" command in the expansion ran.
  EXPECT_NE(f.output.text.find(">gossip hi<"), std::string::npos);
  EXPECT_NE(f.output.text.find("\nsent"), std::string::npos);
  // The alias as typed is never shown; only the commands it expands to are echoed.
  EXPECT_EQ(f.output.text.find("gs hi"), std::string::npos);
}

TEST(ScriptCommands, ClientCommandsAndHiddenLinesNeverReachTheAliases) {
  script_fixture f;
  f.run("//echo plain");
  // A hidden line is sent exactly as typed, with no alias expansion.
  f.shell.hidden = true;
  f.run("secret password");
  for (const auto& c : f.log.calls) EXPECT_NE(c.rfind("expand:", 0), 0u) << c;
  EXPECT_TRUE(f.log.contains("send:secret password"));
}

TEST(ScriptCommands, ScriptCommandsReachTheScripts) {
  script_fixture f;
  f.run("//reload");
  f.run("//scripts");
  f.run("//lua return 1 + 1");
  // Without code, "//lua" prints its syntax line instead of calling run_lua.
  f.run("//lua");
  EXPECT_TRUE(f.log.contains("reload"));
  EXPECT_TRUE(f.log.contains("status"));
  EXPECT_TRUE(f.log.contains("lua:return 1 + 1"));
  EXPECT_NE(f.output.text.find("Syntax: //lua <code>"), std::string::npos);
  // None of the four script commands is sent to the server.
  for (const auto& c : f.log.calls) EXPECT_NE(c.rfind("send:", 0), 0u) << c;
}

TEST(ScriptCommands, WithoutScriptsTheCommandsSaySoAndLinesPassUnchanged) {
  command_fixture f;
  f.connection.connected = true;
  // With no set_scripts call, each script command reports "Scripts are not running."
  for (const char* line : {"//reload", "//scripts", "//lua x = 1"}) {
    f.clear();
    f.run(line);
    EXPECT_NE(f.output.text.find("Scripts are not running."), std::string::npos) << line;
  }
  f.clear();
  f.run("look");
  // The typed line is sent unchanged, and it is the only recorded call.
  EXPECT_EQ(f.log.calls, (std::vector<std::string>{"send:look"}));
}

}  // namespace
