// The script session between the engine and the client: what scripts do reaches the main output,
// the server and the command entry; the client's events reach the handlers (the login loading the
// character's own file first); the server's lines get the engine's verdict; the script commands
// answer in the main output; and once stopped nothing reaches the window.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "client/display/null_output_display.h"
#include "client/events/events.h"
#include "client/widgets/scripts/script_session.h"
#include "tests/support/log_capture.h"

namespace {

// main_output returns the window itself, so everything scripts echo lands in shown. Colour calls
// are recorded as markers such as {1,49} and {reset}.
class recording_window : public script_session_window, public null_output_display {
 public:
  std::string shown;  // ANSI text with markers for the colour calls
  std::vector<std::string> sent, commands;

  output_display& main_output() override { return *this; }
  void send_to_server(const char* text) override { sent.emplace_back(text); }
  void run_command(const char* text) override { commands.emplace_back(text); }

  void write_ansi_text(const char* bytes, int length) override { shown.append(bytes, size_t(length)); }
  void write_text(const char* text) override { shown += text; }
  void set_ansi_codes(int bright, int colour) override {
    shown += "{" + std::to_string(bright) + "," + std::to_string(colour) + "}";
  }
  void reset_colors() override { shown += "{reset}"; }
};

class script_session_test : public ::testing::Test {
 protected:
  script_session_test() { std::filesystem::create_directories(dir.file("scripts")); }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir.file("scripts/" + name), std::ios::binary) << text;
  }
  temp_dir dir;
  recording_window window;
  event_hub events;
  // Members are built in declaration order, so dir and window already exist when session takes
  // them. session is also destroyed first.
  script_session session{window, dir.path()};
};

TEST_F(script_session_test, WhatScriptsDoReachesTheWindow) {
  // The script has an alias with a $1 capture, a trigger whose function sends, runs a command and
  // echoes ANSI text, a gag trigger, and an alias on the fourth line that raises an error.
  write("init.lua",
        "alias('^gs (.*)$', 'gossip $1')\n"
        "trigger('^You have slain', function() send('get all corpse') command('grin') "
        "echo('\\27[32mdone\\27[0m') end, {color = 'yellow'})\n"
        "trigger('^spam', 'x', {gag = true})\n"
        "alias('^bad$', function() error('oops') end)\n");
  session.start();
  // The captured text replaces $1, and the result is the list of lines to send instead of the
  // typed one.
  EXPECT_EQ(session.expand_typed_line("gs hello all"), (std::vector<std::string>{"gossip hello all"}));

  // Lines are wanted here because init.lua defined triggers.
  ASSERT_TRUE(session.wants_lines());
  server_line_verdict verdict;
  session.server_line("You have slain a rat", false, verdict);
  EXPECT_FALSE(verdict.gag);
  ASSERT_EQ(verdict.colours.size(), 1u);
  EXPECT_EQ(verdict.colours[0].start, 0u);
  // The span covers only the 14 matched characters of "You have slain", not the whole line.
  EXPECT_EQ(verdict.colours[0].end, 14u);
  EXPECT_EQ(verdict.colours[0].colour, "yellow");
  EXPECT_EQ(window.sent, (std::vector<std::string>{"get all corpse"}));
  EXPECT_EQ(window.commands, (std::vector<std::string>{"grin"}));
  // The echo is preceded by a colour reset and a new line, and followed by another reset.
  EXPECT_EQ(window.shown, "{reset}\n\x1b[32mdone\x1b[0m{reset}");

  session.server_line("spam spam", false, verdict);
  EXPECT_TRUE(verdict.gag);
  // The same verdict object is passed again, and its colour span from the rat line is gone, so
  // server_line starts each line from a cleared verdict.
  EXPECT_TRUE(verdict.colours.empty());

  window.shown.clear();
  EXPECT_TRUE(session.expand_typed_line("bad").empty());
  // The failing alias sends nothing. Its error is shown with the file and the line number 4,
  // inside colour markers.
  EXPECT_EQ(window.shown, "{reset}{1,49}\nScript error: init.lua:4: oops{reset}");
}

// Whole lines go on to the event hub with the verdict, for Tab completion, the notifications and
// speech: without a trigger the lines are still wanted while someone listens; prompts come as
// prompt events of their own; speak() asks for speech.
TEST_F(script_session_test, JudgedLinesArePublishedWithTheirVerdict) {
  session.start();
  auto tokens = session.subscribe(events);
  // With no triggers and no listener, the session does not ask for lines.
  EXPECT_FALSE(session.wants_lines());
  std::vector<std::string> lines;
  auto listener = events.subscribe<server_line_event>([&](const server_line_event& e) {
    lines.push_back(std::string(e.text, size_t(e.length)) + (e.hidden ? " [hidden]" : "") +
                    (e.notify ? " [notify]" : "") + (e.speak ? "" : " [quiet]"));
  });
  // A listener for server_line_event is enough to make lines wanted.
  EXPECT_TRUE(session.wants_lines());
  auto prompts = events.subscribe<server_prompt_event>([&](const server_prompt_event& e) {
    lines.push_back("prompt " + std::string(e.text, size_t(e.length)) + (e.hidden ? " [hidden]" : "") +
                    (e.speak ? "" : " [quiet]"));
  });
  auto speech = events.subscribe<speak_request_event>(
      [&](const speak_request_event& e) { lines.push_back("speak " + std::string(e.text, size_t(e.length))); });
  // This script is written after start, so only reload picks it up.
  write("init.lua",
        "trigger('tells you', 'x', {plain = true, notify = true})\n"
        "trigger('^spam', 'x', {gag = true})\n"
        "trigger('^You hum', function() speak('humming') end, {speak = false})\n"
        "trigger('mv>', 'x', {plain = true, speak = false})\n");
  session.reload();
  server_line_verdict verdict;
  session.server_line("Ann tells you 'hi'", false, verdict);
  session.server_line("spam spam", false, verdict);
  session.server_line("You hum a tune.", false, verdict);
  session.server_line("plain line", false, verdict);
  session.server_line("<100hp> ", true, verdict);
  session.server_line("<100hp 90mv> ", true, verdict);
  // The speak request comes before the hum line's own event, so the trigger's function runs before
  // the line is published. speak = false marks both a line and a prompt as quiet. The gagged line
  // is still published, marked hidden.
  EXPECT_EQ(lines, (std::vector<std::string>{"Ann tells you 'hi' [notify]", "spam spam [hidden]", "speak humming",
                                             "You hum a tune. [quiet]", "plain line", "prompt <100hp> ",
                                             "prompt <100hp 90mv>  [quiet]"}));
}

TEST_F(script_session_test, EventsReachTheHandlersAndTheLoginLoadsTheCharactersFile) {
  write("init.lua",
        "on('login', function(name) echo('login ' .. name .. ' ' .. tostring(from_file)) end)\n"
        "on('disconnect', function() echo('gone') end)\n"
        "on('vitals', function(v) echo(v.hp .. '/' .. v.max_hp .. ' ' .. v.moves .. '/' .. v.max_moves) end)\n"
        "on('channel', function(c, t) echo(c .. ': ' .. t) end)\n"
        "on('kv', function(k, v) if k == 'areaname' then echo('area ' .. v) end end)\n");
  // mira.lua sets from_file, so the login echo shows true only if the character's file ran before
  // the login handler.
  write("mira.lua", "from_file = true\n");
  session.start();
  auto tokens = session.subscribe(events);
  events.publish(login_event{"Mira"});
  // The output is 10/30 70/80, so hp and max_hp are the first pair and moves and max_moves the
  // last pair; the middle pair is not shown.
  events.publish(vitals_event{{10, 30, 5, 6, 70, 80}});
  // The ~ codes are stripped and ~~ becomes a single ~, giving "[gossip] Ann: 100~ sure".
  events.publish(channel_message_event{"gossip", "~C[gossip] ~YAnn~W: 100~~ sure~O"});
  events.publish(kv_event{"areaname", "The Vale"});
  events.publish(disconnected_event{});
  std::string plain;
  for (size_t i = 0; i < window.shown.size(); ++i) {
    // Adding 6 plus the loop's own step skips the 7 characters of each {reset} marker.
    if (window.shown.compare(i, 7, "{reset}") == 0) i += 6;
    else plain += window.shown[i];
  }
  EXPECT_EQ(plain, "\nlogin Mira true\n10/30 70/80\ngossip: [gossip] Ann: 100~ sure\narea The Vale\ngone");
}

TEST_F(script_session_test, ALaterLoginStartsTheScriptsAfreshForThatCharacter) {
  write("init.lua", "alias('^a$', 'from init')\nvar.starts = (var.starts or 0) + 1\n");
  write("mira.lua", "alias('^m$', 'from mira')\n");
  write("bo.lua", "alias('^b$', 'from bo')\n");
  session.start();
  auto tokens = session.subscribe(events);
  events.publish(login_event{"Mira"});
  events.publish(login_event{"Mira"});
  // The aliases are a from init.lua and m from mira.lua. The second Mira login added neither
  // again.
  EXPECT_EQ(session.engine().alias_count(), 2u) << "a reconnect's login runs no file twice";
  events.publish(login_event{"Bo"});
  // After Bo's login, m passes through unchanged, so mira.lua's alias went with the fresh start.
  EXPECT_EQ(session.expand_typed_line("m"), (std::vector<std::string>{"m"}));
  EXPECT_EQ(session.expand_typed_line("b"), (std::vector<std::string>{"from bo"}));
  // The counter reaches 3: the first start, Mira's login and Bo's login. The repeated Mira login
  // did not restart the scripts.
  EXPECT_EQ(session.engine().run_line("return var.starts"), "3") << "var carried over each fresh start";
  EXPECT_EQ(window.shown.find("Script error"), std::string::npos) << window.shown;
}

TEST_F(script_session_test, ScriptCommandsAnswerInTheMainOutputAndVariablesAreSaved) {
  write("init.lua", "alias('^a$', 'b')\ntrigger('x', 'y')\nvar.count = (var.count or 0) + 1\n");
  session.start();
  session.run_lua("return 6 * 7, 'seven'");
  // Several return values are printed tab-separated on a new line.
  EXPECT_NE(window.shown.find("\n42\tseven"), std::string::npos) << window.shown;
  window.shown.clear();
  session.show_status();
  EXPECT_NE(window.shown.find("Aliases: 1, triggers: 1, timers: 0"), std::string::npos) << window.shown;
  window.shown.clear();
  session.reload();
  // The reload reports the counts of what the file defined.
  EXPECT_NE(window.shown.find("Scripts reloaded: 1 aliases, 1 triggers, 0 timers."), std::string::npos);
  // The reload saved var first, so the file ran with the count it had.
  EXPECT_EQ(session.engine().run_line("return var.count"), "2");
  session.save_variables();
  EXPECT_TRUE(std::filesystem::exists(dir.file("scripts/variables.lua")));
}

TEST_F(script_session_test, AStoppedSessionNoLongerReachesTheWindow) {
  write("init.lua", "alias('^go$', function() send('a') command('b') echo('c') error('d') end)\n");
  session.start();
  // After stop, the alias's send, command, echo and error leave no trace in the window.
  session.stop();
  window.shown.clear();
  session.expand_typed_line("go");
  EXPECT_TRUE(window.sent.empty());
  EXPECT_TRUE(window.commands.empty());
  EXPECT_EQ(window.shown, "");
}

TEST_F(script_session_test, TheDemoWorldsExampleScriptWorks) {
  // The examples directory comes from a compile-time definition, so the file tested is the one
  // shipped with the demo world.
  std::filesystem::copy_file(BRINDLEMARK_EXAMPLES_DIR "/scripts/init.lua", dir.file("scripts/init.lua"));
  session.start();
  auto tokens = session.subscribe(events);
  EXPECT_EQ(window.shown.find("Script error"), std::string::npos) << window.shown;
  EXPECT_EQ(session.expand_typed_line("gs hello all"), (std::vector<std::string>{"gossip hello all"}));
  EXPECT_EQ(session.expand_typed_line("ks"),
            (std::vector<std::string>{"open south", "south", "down", "kill rat"}));

  // Below a third of health: one heal, however many vitals follow, until the pause is over.
  events.publish(vitals_event{{40, 90, 50, 50, 80, 80}});
  EXPECT_TRUE(window.sent.empty());
  events.publish(vitals_event{{29, 90, 50, 50, 80, 80}});
  events.publish(vitals_event{{25, 90, 50, 50, 80, 80}});
  EXPECT_EQ(window.sent, (std::vector<std::string>{"cast heal"}));
  session.tick(0);
  // A jump of 2^40 in the tick time ends the pause whatever its length.
  session.tick(int64_t(1) << 40);
  events.publish(vitals_event{{25, 90, 5, 50, 80, 80}});
  EXPECT_EQ(window.sent.size(), 1u) << "no heal without the mana for it";
  // Only the third field changes, from 5 to 35, and that alone lets the second heal through.
  events.publish(vitals_event{{25, 90, 35, 50, 80, 80}});
  EXPECT_EQ(window.sent.size(), 2u);

  server_line_verdict verdict;
  // The kill line is coloured bright_yellow, and the script's kill counter is echoed.
  session.server_line("You have slain a giant rat!", false, verdict);
  ASSERT_EQ(verdict.colours.size(), 1u);
  EXPECT_EQ(verdict.colours[0].colour, "bright_yellow");
  EXPECT_NE(window.shown.find("Kills so far: 1"), std::string::npos);
  session.server_line("You are too drained to cast.", false, verdict);
  EXPECT_TRUE(verdict.gag);

  window.sent.clear();
  events.publish(login_event{"Mira"});
  events.publish(channel_message_event{"gossip", "~C[gossip] ~YMira~W: me first~O"});
  events.publish(channel_message_event{"gossip", "~C[gossip] ~YAnn~W: hi~O"});
  events.publish(channel_message_event{"gossip", "~C[gossip] ~YBo~W: hi~O"});
  // After logging in as Mira, her own message gets no reply. Ann gets the one greeting, and Bo
  // gets none.
  EXPECT_EQ(window.sent, (std::vector<std::string>{"gossip Hello, Ann!"}));
}

}  // namespace
