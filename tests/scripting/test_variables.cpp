/*
 * Tests how the scripts' var table is saved to scripts/variables.lua and read back on the next
 * start, before init.lua runs. The engine tests run save_variables and load_startup and check the
 * results through Lua. The parser tests call parse_variables, write_variables and
 * load_variables_file directly. Saving must refuse values it cannot write as data and leave the
 * old file untouched. Loading must never run a file's code; a file it refuses is renamed to
 * variables.lua.bad and var starts empty.
 */
#include <fstream>
#include <sstream>

#include "recording_host.h"
#include "client/scripting/variables.h"
#include "tests/support/log_capture.h"

namespace {

// Reads the whole file as raw bytes through its stream buffer. A file that cannot be opened gives
// no characters, so the result is an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class variables_test : public engine_test {
 protected:
  // The scripts directory is made up front because std::ofstream does not create directories, and
  // both write_file and saving write into it.
  variables_test() { std::filesystem::create_directories(dir.file("scripts")); }
  temp_dir dir;
};

TEST_F(variables_test, ValuesSurviveSaveAndLoad) {
  engine.load_startup(dir.path());
  // Each value hits an edge of the writer: a quote, a backslash and a newline to escape, all 256
  // byte values, the integer extremes, a float equal to an integer, infinities, NaN, nested tables
  // and keys that are neither strings nor positive integers.
  lua(R"(var.name = "Al\"dr\\ic\n"
         var.bytes = ""
         for b = 0, 255 do var.bytes = var.bytes .. string.char(b) end
         var.big, var.small = math.maxinteger, math.mininteger
         var.three, var.tenth, var.huge, var.inf, var.ninf = 3.0, 0.1, 1e300, 1/0, -1/0
         var.nan = 0/0
         var.yes, var.no = true, false
         var.list = {10, 20, {deep = {deeper = "x"}}}
         var.keys = {[2.5] = "float key", [true] = "bool key", [-7] = "negative"})");
  ASSERT_TRUE(engine.save_variables());
  // The saved file must contain no "function" text at all, so reading it back needs nothing beyond
  // a plain table.
  EXPECT_EQ(read_file(dir.file("scripts/variables.lua")).find("function"), std::string::npos);

  recording_host other_host;
  script_engine other(other_host);
  other.load_startup(dir.path());
  // The streamed message is only built when the check fails, and then errors is non-empty, so
  // front() has an element to return.
  EXPECT_TRUE(other_host.errors.empty()) << other_host.errors.front();
  // Each check runs in a second engine that only loaded the file. math.type tells the float 3.0
  // from the integer 3, and var.nan ~= var.nan is true only for NaN.
  const char* checks[] = {
      R"(var.name == "Al\"dr\\ic\n")",
      R"(#var.bytes == 256 and var.bytes:byte(1) == 0 and var.bytes:byte(256) == 255)",
      R"(var.big == math.maxinteger and var.small == math.mininteger)",
      R"(math.type(var.three) == "float" and var.tenth == 0.1 and var.huge == 1e300)",
      R"(var.inf == 1/0 and var.ninf == -1/0 and var.nan ~= var.nan)",
      R"(var.yes == true and var.no == false)",
      R"(var.list[1] == 10 and var.list[2] == 20 and var.list[3].deep.deeper == "x")",
      R"(var.keys[2.5] == "float key" and var.keys[true] == "bool key" and var.keys[-7] == "negative")",
  };
  for (const char* check : checks) EXPECT_EQ(other.run_line(check), "true") << check;
}

TEST_F(variables_test, VarIsReadBeforeInitRunsAndSavedInPlace) {
  // A hand-written file with a comment and single quotes, so the loader accepts more than the
  // writer's own layout.
  write_file(dir.file("scripts/variables.lua"), "-- by hand\nreturn { greeting = 'hello', count = 41 }\n");
  // init.lua reads var.greeting, so the file must already be loaded when init.lua runs. 41 + 1
  // gives the 42 checked after saving.
  write_file(dir.file("scripts/init.lua"), "seen = var.greeting\nvar.count = var.count + 1\n");
  engine.load_startup(dir.path());
  EXPECT_EQ(lua("return seen"), "hello");
  ASSERT_TRUE(engine.save_variables());
  // Written through a temporary file that is renamed into place: nothing else is left behind.
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.file("scripts"))) {
    ++files;
    EXPECT_TRUE(entry.path().filename() == "variables.lua" || entry.path().filename() == "init.lua") << entry.path();
  }
  EXPECT_EQ(files, 2u);
  var_value saved;
  ASSERT_TRUE(load_variables_file(dir.file("scripts/variables.lua"), saved, nullptr));
  ASSERT_EQ(saved.entries.size(), 2u);
  // After saving, count comes first although the hand-written file listed greeting first, so the
  // saved order is not the order the file was read in.
  EXPECT_EQ(saved.entries[0].key.string, "count");
  EXPECT_EQ(saved.entries[0].value.integer, 42);
}

TEST_F(variables_test, CyclesAndFunctionsAreRefusedAndTheOldFileStays) {
  engine.load_startup(dir.path());
  lua("var.ok = 1");
  ASSERT_TRUE(engine.save_variables());
  const std::string saved = read_file(dir.file("scripts/variables.lua"));
  const char* hostile[] = {"var.loop = {} var.loop.self = var.loop", "var.f = print", "var.co = coroutine.create(print)",
                           "var.k = {[{}] = 1}"};
  for (const char* code : hostile) {
    // var is reset before each case, so only that one unsavable value is present.
    lua("var = {ok = 1}");
    lua(code);
    // Clearing first makes the size check count only the report from this save.
    host.errors.clear();
    EXPECT_FALSE(engine.save_variables()) << code;
    ASSERT_EQ(host.errors.size(), 1u) << code;
    // rfind with position 0 is a starts-with test. The refusal is reported as a script error at
    // variables.lua:1.
    EXPECT_EQ(host.errors[0].rfind("Script error: variables.lua:1: not saved: ", 0), 0u) << host.errors[0];
    EXPECT_EQ(read_file(dir.file("scripts/variables.lua")), saved) << code;
  }
  // The same table twice (not a cycle) is fine.
  lua("var = {} local t = {1} var.a = t var.b = t");
  EXPECT_TRUE(engine.save_variables());
}

TEST_F(variables_test, HostileFilesNeverRunAndAreKeptAside) {
  // Calls, code after the table, functions, table keys, broken syntax, a text starting like a Lua
  // binary chunk, nil, hex numbers and an out-of-range escape must each be refused without
  // anything running.
  const char* hostile[] = {
      "return { x = print('ran') }",
      "return { x = os.exit() }",
      "return { ('a'):rep(100) }",
      "return {} print('ran')",
      "return { x = function() end }",
      "return { [{}] = 1 }",
      "return { x = 'unfinished }",
      "return { x = 1 y = 2 }",
      "\x1bLua binary",
      "return { x = nil }",
      "return { x = 0x10 }",
      "return { x = \"\\400\" }",
  };
  for (const char* text : hostile) {
    write_file(dir.file("scripts/variables.lua"), text);
    // A fresh host and engine for each text, so errors and var from an earlier case cannot carry
    // over.
    recording_host fresh_host;
    script_engine fresh(fresh_host);
    fresh.load_startup(dir.path());
    ASSERT_EQ(fresh_host.errors.size(), 1u) << text;
    EXPECT_EQ(fresh_host.errors[0].rfind("Script error: variables.lua:1: ", 0), 0u) << fresh_host.errors[0];
    // Nothing was echoed, so print('ran') never ran.
    EXPECT_TRUE(fresh_host.echoed.empty());
    // next(var) returning nil means var is an empty table.
    EXPECT_EQ(fresh.run_line("return next(var)"), "nil") << text;
    EXPECT_EQ(read_file(dir.file("scripts/variables.lua.bad")), text);
    EXPECT_FALSE(std::filesystem::exists(dir.file("scripts/variables.lua")));
  }
}

TEST(variables_parser, NestingPastTheLimitIsRefused) {
  var_value out;
  std::string error;
  // With 200 levels refused and 60 accepted, the depth limit lies between the two. Neither text
  // has a leading return, so the parser also accepts a bare table constructor.
  const std::string deep = std::string(200, '{') + std::string(200, '}');
  EXPECT_FALSE(parse_variables(deep, out, &error));
  EXPECT_NE(error.find("nested too deep"), std::string::npos);
  const std::string fine = std::string(60, '{') + std::string(60, '}');
  EXPECT_TRUE(parse_variables(fine, out, &error)) << error;
}

TEST(variables_parser, EveryTruncationOfAWrittenFileIsRefusedCleanly) {
  var_value root;
  // Parsing, writing, parsing and writing again must give identical text, so the writer's output
  // is stable.
  ASSERT_TRUE(parse_variables(R"(return { a = "x\n", b = { 1, 2.5, true }, ["c d"] = -3 })", root, nullptr));
  const std::string text = write_variables(root);
  var_value again;
  ASSERT_TRUE(parse_variables(text, again, nullptr));
  EXPECT_EQ(write_variables(again), text);
  // The file ends in "}\n": every shorter prefix that still holds the closing brace is whole.
  const size_t closing = text.rfind('}');
  // The cut runs from 0 up to the index of the last '}', so every prefix lacks the closing brace,
  // including the empty string at cut 0.
  for (size_t cut = 0; cut < closing + 1; ++cut) {
    var_value part;
    std::string error;
    EXPECT_FALSE(parse_variables(std::string_view(text).substr(0, cut), part, &error)) << cut;
    // A refused parse leaves no partial entries behind.
    EXPECT_TRUE(part.entries.empty());
  }
}

}  // namespace
