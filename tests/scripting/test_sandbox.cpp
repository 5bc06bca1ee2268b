/*
 * Checks the limits the engine puts on Lua: which libraries and functions are absent, load taking
 * text only, the collector options that are refused, a per-call time limit and a memory cap set
 * through lua_limits. Each failing snippet goes through run_line so its error lands in
 * host.errors. A normal call follows to show the engine still works afterwards.
 */
#include <chrono>

#include "recording_host.h"

namespace {

using sandbox_test = engine_test;

TEST_F(sandbox_test, DangerousLibrariesAndFunctionsAreAbsent) {
  const char* absent[] = {"io", "os.execute", "os.exit", "os.getenv", "os.remove", "require", "package",
                          "dofile", "loadfile", "debug", "string.dump", "module"};
  // Each name is checked by evaluating "return NAME == nil"; dotted names such as os.execute still
  // resolve because os itself stays, as the os.time, os.clock and os.date check shows.
  for (const char* name : absent) EXPECT_EQ(lua(std::string("return ") + name + " == nil"), "true") << name;
  EXPECT_EQ(lua("return type(os.time()) .. type(os.clock()) .. type(os.date('%Y'))"), "numbernumberstring");
  EXPECT_EQ(lua("return ('x'):rep(3)"), "xxx");
}

TEST_F(sandbox_test, LoadTakesTextOnly) {
  EXPECT_EQ(lua("return load('return 1 + 1')()"), "2");
  EXPECT_EQ(lua("return load('return x', 'chunk', 't', {x = 5})()"), "5");
  // A binary chunk header, however it is asked for.
  EXPECT_EQ(lua(R"(local f, e = load("\27Lua\84\0", "b", "b") return f == nil and e:find("binary") ~= nil)"), "true");
  // load given a reader function yields nil here, so only string chunks are accepted.
  EXPECT_EQ(lua(R"(return load(function() return nil end) == nil)"), "true");
}

TEST_F(sandbox_test, XpcallHandlerAndFinalizers) {
  // xpcall passes the extra arguments 1 and 2 to the function, and run_line joins the returned
  // values with a tab, giving "true\t3".
  EXPECT_EQ(lua("return xpcall(function(a, b) return a + b end, print, 1, 2)"), "true\t3");
  EXPECT_EQ(lua("return xpcall(function() error('e', 0) end, function(m) return 'handled ' .. m end)"),
            "false\thandled e");
  EXPECT_EQ(lua("return getmetatable(setmetatable({}, {__index = {x = 1}})).__index.x"), "1");
  // A finalizer that never returns is still stopped, and the error names __gc.
  engine.run_line("setmetatable({}, {__gc = function() while true do end end})");
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("__gc"), std::string::npos);
}

TEST_F(sandbox_test, CollectorCannotBeSwitchedOff) {
  EXPECT_EQ(lua("return type(collectgarbage('count'))"), "number");
  lua("collectgarbage()");
  // Each option that would stop or retune the collector is refused with one error. A plain collect
  // and 'count' still work, and the collector still reports that it is running afterwards.
  for (const char* option : {"stop", "generational", "setpause", "incremental"}) {
    host.errors.clear();
    engine.run_line(std::string("collectgarbage('") + option + "')");
    EXPECT_EQ(host.errors.size(), 1u) << option;
  }
  EXPECT_EQ(lua("return collectgarbage('isrunning')"), "true");
}

TEST_F(sandbox_test, RunawayCallbacksAreStoppedEvenInsidePcall) {
  // Each snippet tries to keep control past a stop through pcall, an xpcall handler, a coroutine,
  // a repeated error, a __close handler, or a handler that itself loops.
  const char* runaways[] = {
      "while true do end",
      "while true do pcall(function() while true do end end) end",
      "local function f() while true do end end while true do xpcall(f, function() while true do end end) end",
      "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
      "while true do pcall(error) end",
      "local t = setmetatable({}, {__close = function() while true do end end}) while true do end",
      "local ok = xpcall(function() while true do end end, function(e) while true do end end) while true do end",
  };
  for (const char* code : runaways) {
    host.errors.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.run_line(code), "") << code;
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(host.errors.size(), 1u) << code;
    EXPECT_NE(host.errors[0].find("ran longer than its time limit"), std::string::npos) << host.errors[0];
    EXPECT_EQ(host.errors[0].rfind("Script error: lua:1: ", 0), 0u) << host.errors[0];
    // At least 100 ms passed, so the stop came from the time limit and not from an early failure.
    EXPECT_GE(took, std::chrono::milliseconds(100)) << code;
    EXPECT_EQ(lua("return 6 * 7"), "42") << "after " << code;  // the next call gets its own time
  }
}

TEST_F(sandbox_test, RunawayTriggerDoesNotStopTheOthers) {
  // The first trigger loops forever and is stopped with one error. The second trigger on the same
  // line still runs and echoes.
  lua(R"(trigger("x", function() while true do end end))");
  lua(R"(trigger("x", function() echo("second") end))");
  engine.process_line("x", false);
  EXPECT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.echoed, (strings{"second"}));
}

class memory_cap_test : public engine_test {
 protected:
  // The limits are 8 * 1024 * 1024 = 8,388,608 bytes and 2000 ms, so each hog runs out of memory
  // long before it runs out of time.
  memory_cap_test() : engine_test(lua_limits{8u * 1024u * 1024u, std::chrono::milliseconds(2000)}) {}
};

TEST_F(memory_cap_test, AllocationsPastTheCapFailTheScriptOnly) {
  // Each hog grows past 8 MiB in a different way: a large array, a single 64 MiB request, endless
  // small tables, and a doubling string.
  const char* hogs[] = {
      "local t = {} for i = 1, 1e8 do t[i] = i end",
      "local s = ('x'):rep(64 * 1024 * 1024)",
      "local t = {} while true do t[#t + 1] = {} end",
      "local s = 'x' while true do s = s .. s end",
  };
  for (const char* code : hogs) {
    host.errors.clear();
    engine.run_line(code);
    ASSERT_EQ(host.errors.size(), 1u) << code;
    EXPECT_NE(host.errors[0].find("memory"), std::string::npos) << host.errors[0];
    lua("collectgarbage()");
    // After a collection less than 1 MiB is in use, which shows the failed script's allocations
    // were freed.
    EXPECT_LT(engine.lua().memory_used(), 1024u * 1024u) << code;
    EXPECT_EQ(lua("return #{1, 2, 3}"), "3");
  }
}

}  // namespace
