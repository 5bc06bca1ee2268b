/*
 * Checks how script files in a directory's scripts folder are loaded. load_startup runs init.lua,
 * and load_character runs the file named after the character in lower case. reload drops scripted
 * state, keeps var, and runs the files again, and errors carry the file name and line.
 * reentrant_test adds a host that calls back into the engine when a script sends "//reload" or
 * "//character NAME", to check that such calls wait for the running script or are refused.
 */
#include <fstream>

#include "recording_host.h"
#include "tests/support/log_capture.h"

namespace {

class script_files_test : public engine_test {
 protected:
  // The scripts folder must exist before write() puts files in it.
  script_files_test() { std::filesystem::create_directories(dir.file("scripts")); }
  void write(const std::string& name, const std::string& text) {
    // Binary mode stores the text exactly, with "\n" line ends, so reported line numbers match the
    // strings.
    std::ofstream(dir.file("scripts/" + name), std::ios::binary) << text;
  }
  temp_dir dir;
};

TEST_F(script_files_test, ErrorsNameFileAndLine) {
  // Each callback fails in a different way. Even error(..., 0), which adds no position of its own,
  // and a table error object come out prefixed with the file and line.
  write("init.lua",
        "-- greeting triggers\n"
        "trigger('boom', function() local t = nil; return t.x end)\n"
        "trigger('bare', function() error('plain words', 0) end)\n"
        "trigger('table', function() error({}) end)\n"
        "alias('^oops$', function() error('custom') end)\n");
  engine.load_startup(dir.path());
  // Loading only registers the callbacks, so there are no errors until a line or command makes
  // them run.
  EXPECT_TRUE(host.errors.empty());
  engine.process_line("boom", false);
  engine.process_line("bare", false);
  engine.process_line("table", false);
  engine.expand_typed_line("oops");
  ASSERT_EQ(host.errors.size(), 4u);
  EXPECT_EQ(host.errors[0], "Script error: init.lua:2: attempt to index a nil value (local 't')");
  EXPECT_EQ(host.errors[1], "Script error: init.lua:3: plain words");
  EXPECT_EQ(host.errors[2], "Script error: init.lua:4: (error object is a table value)");
  EXPECT_EQ(host.errors[3], "Script error: init.lua:5: custom");
}

TEST_F(script_files_test, SyntaxErrorStopsThatFileOnly) {
  // The syntax error rejects the whole of init.lua, so its first-line alias is never registered,
  // while aldric.lua loads normally.
  write("init.lua", "alias('^a$', 'b')\nthis is not lua\n");
  write("aldric.lua", "alias('^c$', 'd')\n");
  engine.load_startup(dir.path());
  engine.load_character(dir.path(), "Aldric");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].rfind("Script error: init.lua:2: syntax error near 'is'", 0), 0u) << host.errors[0];
  EXPECT_EQ(engine.expand_typed_line("c"), (strings{"d"}));
  EXPECT_EQ(engine.expand_typed_line("a"), (strings{"a"}));  // the file's chunk never ran
  const std::string status = engine.status_text();
  // The status text lists each file with an error marker, the item counts, the error's position
  // and memory use against the 64 MB default cap.
  EXPECT_NE(status.find("Script files: init.lua (error), aldric.lua"), std::string::npos) << status;
  EXPECT_NE(status.find("Aliases: 1, triggers: 0, timers: 0"), std::string::npos) << status;
  EXPECT_NE(status.find("init.lua:2:"), std::string::npos) << status;
  EXPECT_NE(status.find(" MB of 64 MB"), std::string::npos) << status;
}

TEST_F(script_files_test, RunawayFileIsStoppedAndTheNextFileStillRuns) {
  write("init.lua", "alias('^a$', 'b')\nwhile true do end\n");
  write("bo.lua", "alias('^c$', 'd')\n");
  engine.load_startup(dir.path());
  engine.load_character(dir.path(), "Bo");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Script error: init.lua:2: script stopped: it ran longer than its time limit");
  EXPECT_EQ(engine.expand_typed_line("a"), (strings{"b"}));
  EXPECT_EQ(engine.expand_typed_line("c"), (strings{"d"}));
}

TEST_F(script_files_test, ReloadDropsEverythingKeepsVarAndRunsTheFilesAgain) {
  // starts is a plain global and is lost on reload, so it is 1 again; var survives, so var.loads
  // reaches 2.
  write("init.lua", "starts = (starts or 0) + 1\nvar.loads = (var.loads or 0) + 1\nalias('^a$', 'b')\n");
  write("bo.lua", "trigger('x', 'y')\non('login', function() end)\n");
  engine.load_startup(dir.path());
  engine.load_character(dir.path(), "BO");
  // Items made from the command line rather than a file: reload drops them, so aliases go from 2
  // to 1, timers from 1 to 0, and globalthing becomes nil.
  lua("alias('^extra$', 'z') timer(5, 'w') globalthing = 1");
  EXPECT_EQ(engine.alias_count(), 2u);
  EXPECT_EQ(engine.timer_count(), 1u);
  engine.reload();
  EXPECT_TRUE(host.errors.empty()) << host.errors.front();
  EXPECT_EQ(engine.alias_count(), 1u);
  EXPECT_EQ(engine.trigger_count(), 1u);
  EXPECT_EQ(engine.timer_count(), 0u);
  EXPECT_EQ(lua("return tostring(globalthing) .. ' ' .. starts .. ' ' .. var.loads"), "nil 1 2");
}

TEST_F(script_files_test, ALaterCharacterStartsTheScriptsAfresh) {
  // var survives restarts, so var.starts counts every run of init.lua; Mira's alias disappears
  // once Bo is loaded.
  write("init.lua", "var.starts = (var.starts or 0) + 1\nalias('^a$', 'b')\n");
  write("mira.lua", "alias('^m$', 'from mira')\n");
  write("bo.lua", "alias('^o$', 'from bo')\n");
  engine.load_startup(dir.path());
  engine.load_character(dir.path(), "Mira");
  engine.load_character(dir.path(), "Mira");
  EXPECT_EQ(engine.alias_count(), 2u) << "a reconnect's login runs no file twice";
  engine.load_character(dir.path(), "Bo");
  EXPECT_EQ(engine.expand_typed_line("m"), (strings{"m"}));
  EXPECT_EQ(engine.expand_typed_line("o"), (strings{"from bo"}));
  EXPECT_EQ(lua("var.starts"), "3");
  EXPECT_NE(engine.status_text().find("Script files: init.lua, bo.lua"), std::string::npos) << engine.status_text();
  EXPECT_TRUE(host.errors.empty()) << host.errors.front();
}

TEST_F(script_files_test, RunLineShowsValues) {
  // run_line returns an expression's values joined by tabs, shows nil, uses __tostring, and
  // returns "" for a statement.
  EXPECT_EQ(lua("1 + 2"), "3");
  EXPECT_EQ(lua("'a', nil, true"), "a\tnil\ttrue");
  EXPECT_EQ(lua("x = 5"), "");
  EXPECT_EQ(lua("x"), "5");
  EXPECT_EQ(lua("setmetatable({}, {__tostring = function() return 'custom' end})"), "custom");
  // An incomplete expression is a syntax error, reported at the chunk's first line.
  engine.run_line("return 1 +");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0].rfind("Script error: lua:1: ", 0), 0u);
}

}  // namespace

namespace {

// A host that, like the client, runs "//reload" and "//character NAME" at once when a script
// sends them: the engine must not replace its Lua state under the running script.
struct reentrant_host : recording_host {
  // Set by the fixture's constructor before any script runs.
  script_engine* engine = nullptr;
  std::string dir;
  // The command is recorded first, then acted on. 12 is the length of "//character ", so the rest
  // of the text is the name.
  void command(std::string_view text) override {
    recording_host::command(text);
    if (text == "//reload") engine->reload();
    if (text.starts_with("//character ")) engine->load_character(dir, std::string(text.substr(12)));
  }
};

class reentrant_test : public ::testing::Test {
 protected:
  // engine is built from host, so host must be declared before engine, since members initialise in
  // declaration order. The constructor then points host back at the engine; dir is declared first
  // so its path is ready.
  reentrant_test() : engine(host) {
    host.engine = &engine;
    host.dir = dir.path();
    std::filesystem::create_directories(dir.file("scripts"));
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir.file("scripts/" + name), std::ios::binary) << text;
  }
  temp_dir dir;
  reentrant_host host;
  script_engine engine;
};

TEST_F(reentrant_test, ReloadAskedByATriggerWaitsForTheTriggerToReturn) {
  // The trigger asks for a reload and then echoes. The echo still appears, which shows the reload
  // waited until the trigger returned.
  write("init.lua", "trigger('reload please', function() command('//reload') echo('still running') end)\n");
  write("cy.lua", "alias('^c$', 'd')\n");
  engine.load_startup(dir.path());
  engine.run_line("scratch = 1 trigger('x', 'y')");
  EXPECT_EQ(engine.trigger_count(), 2u);
  engine.process_line("reload please", false);
  EXPECT_EQ(host.echoed, (strings{"still running"}));
  // After the deferred reload only init.lua's trigger remains, and the scratch global is gone.
  EXPECT_EQ(engine.trigger_count(), 1u);
  EXPECT_EQ(engine.run_line("return scratch"), "nil");
  // A character switch asked from a run_line script also takes effect and loads cy.lua.
  engine.run_line("command('//character Cy')");
  EXPECT_EQ(engine.expand_typed_line("c"), (strings{"d"}));
  EXPECT_TRUE(host.errors.empty()) << host.errors.front();
}

TEST_F(reentrant_test, ScriptFileAskingForReloadIsRefusedNotLooped) {
  // A file asking for a reload while it is being run is refused with one error, so count stays 1
  // instead of looping.
  write("init.lua", "count = (count or 0) + 1\ncommand('//reload')\n");
  engine.load_startup(dir.path());
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0], "Script error: init.lua:2: a script file cannot reload the scripts while it is being run; ignored");
  EXPECT_EQ(engine.run_line("return count"), "1");
}

}  // namespace
